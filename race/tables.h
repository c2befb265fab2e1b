// The trakdata block in memory: reserved once at start-up, cleared, and its
// tables handed to the race modules that work on them (the path analysis, the
// opponent's route, the drag tables, the ground's track and the inputlog).
// The layout is frontend/trakdata.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frontend/trakdata.h"
#include "platform/memory.h"

namespace race::tables {

// Reserves the block ("trakdata"), clears it and binds every table; returns it.
pc::farptr reservetrakdata();

// The block (null until reserved), and a table inside it by its offset:
// table(offsetof(frontend::trakdata::layout, inputlog)).
pc::farptr trakdata();
inline pc::farptr table(size_t offset) { return trakdata() + static_cast<int32_t>(offset); }

}  // namespace race::tables
