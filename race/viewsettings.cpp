#include "race/viewsettings.h"

namespace race::viewsettings {
namespace {

struct viewstate {
  settings shown;
};
viewstate self;

}  // namespace

settings& current() { return self.shown; }

}  // namespace race::viewsettings
