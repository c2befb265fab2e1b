// The Tandy build's full-screen work against a memset of its four banks.
#include "bench/support/multipixelbench.h"
#include "drivers/tandy/tandy.h"

namespace {
const bool registered = (benchsupport::registermultipixel({"Tandy", tandy::select, tandy::banks}), true);
}
