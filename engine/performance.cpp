/*
 * Keeps the performance settings in module state, shared by reference.
 */
#include "engine/performance.h"

#include "platform/modulestate.h"

namespace engine::performance {
namespace {

pc::modulestate<performancesettings> self;

}  // namespace

// No copy: a caller's writes change the stored settings themselves.
performancesettings& settings() { return self; }

}  // namespace engine::performance
