#include "engine/performance.h"

namespace engine::performance {
namespace {

performancesettings state;

}  // namespace

performancesettings& settings() { return state; }

}  // namespace engine::performance
