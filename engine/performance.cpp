#include "engine/performance.h"

namespace engine::performance {
namespace {

performancesettings self;

}  // namespace

performancesettings& settings() { return self; }

}  // namespace engine::performance
