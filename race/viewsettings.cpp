/*
 * Keeps one settings object, which callers change through a reference, and reads detail and
 * partial updates from the performance settings on each call.
 */
#include "race/viewsettings.h"

#include "engine/performance.h"
#include "platform/modulestate.h"

namespace race::viewsettings {
namespace {

struct viewsettingsstate {
  settings shown;
};
pc::modulestate<viewsettingsstate> self;

}  // namespace

settings& current() { return self.shown; }

uint8_t detail() { return engine::performance::settings().detail; }
bool partialupdate() { return engine::performance::settings().partialupdate != 0; }

}  // namespace race::viewsettings
