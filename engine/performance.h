// The performance settings: the start-up speed test sets them, the
// performance dialog changes them, the race and the time formats read them.
#pragma once

#include <cstdint>

namespace engine::performance {

struct performancesettings {
  uint8_t detail = 0;                 // 0 to 4, faster machines lower
  uint16_t tickratesetting = 20;      // 10 or 20 ticks per second
  uint16_t tickrate = 20;             // the next race's copy
  uint16_t partialupdatesetting = 0;  // 0 or 1: copy only the changed rectangles
  uint16_t partialupdate = 0;         // working copy
};
performancesettings& settings();

}  // namespace engine::performance
