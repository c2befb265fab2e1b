/*
 * Holds the selected build's entry table and the one span pattern the patterned fillers share.
 */
#include "drivers/mcga/driver.h"

#include "platform/modulestate.h"

namespace driver {

const entries* current = nullptr;

namespace {
struct contractstate {
  spanpattern pattern{};
};
pc::modulestate<contractstate> self;
}  // namespace

spanpattern& pattern() { return self.pattern; }

}  // namespace driver
