// The CGA build's full-screen work against a memset of its two banks.
#include "bench/support/multipixelbench.h"
#include "drivers/cga/cga.h"

namespace {
const bool registered = (benchsupport::registermultipixel({"Cga", cga::select, cga::banks}), true);
}
