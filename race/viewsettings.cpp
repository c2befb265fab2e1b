#include "race/viewsettings.h"

#include "platform/modulestate.h"

namespace race::viewsettings {
namespace {

struct viewsettingsstate {
  settings shown;
};
pc::modulestate<viewsettingsstate> self;

}  // namespace

settings& current() { return self.shown; }

}  // namespace race::viewsettings
