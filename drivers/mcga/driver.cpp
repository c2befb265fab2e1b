#include "drivers/mcga/driver.h"

namespace driver {

const entries* current = nullptr;

namespace {
spanpattern sharedpattern{};
}

spanpattern& pattern() { return sharedpattern; }

}  // namespace driver
