/*
 * Loads the small font "fontn.fnt" on the first request and keeps it, so that later calls get the
 * same one without reading it again.
 */
#include "frontend/fonts.h"

#include "engine/loading.h"
#include "engine/toolkit.h"
#include "platform/modulestate.h"

namespace frontend::fonts {
namespace {

struct fontsstate {
  pc::farptr small;
};
pc::modulestate<fontsstate> self;

}  // namespace

pc::farptr smallfont() {
  if (self.small.isnull()) self.small = engine::loading::loadwithretry(engine::loading::plainfile, "fontn.fnt");
  return self.small;
}

void usesmallfont() { engine::toolkit::usefont(smallfont()); }

}  // namespace frontend::fonts
