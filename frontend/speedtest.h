// The speed test of start-up: how long the machine takes to clear the screen
// and to grow rectangles decides the detail level, the tick rate and whether
// only the changed rectangles of a frame are copied to the screen.
#pragma once

#include <cstdint>

#include "engine/performance.h"

namespace frontend::speedtest {

// 100 Hz ticks: 15 clears of 320 by 120 pixels; 15 times 400 rectangle
// growths and a clear of 320 by 60; 37230 growths more.
using engine::performance::performancesettings;

struct timings {
  uint16_t clears, growths, moregrowths;
};

timings measure();
// The settings the times give: partial update when the growths cost no more
// than the clears, 20 ticks a second below 75 ticks, the detail level by
// steps of the last time; the current rate and partial update follow.
void choosesettings(const timings& t, performancesettings& settings);
// Both, on the displayed screen.
void speedtest();

}  // namespace frontend::speedtest
