// The player's dashboard in the cockpit: the steering wheel in three
// positions with a marker on its rim, the speedometer (needle or digits) and
// the rev counter, and the gear box with its moving knob while a gear
// changes. Each car has its own pictures and instrument geometry. It is drawn
// whole after a layout change and afterwards only where a value changed, for
// each display page on its own.
#pragma once

#include <cstdint>

#include "platform/memory.h"

namespace race::dashboard {

// Modes of dashboard.
constexpr int load = 0;      // the player car's pictures and the three windows
constexpr int fulldraw = 1;  // roof, dash and wheel; every instrument next time
constexpr int update = 2;    // what changed, clipped by the caller to the dashboard
constexpr int release = 3;

void dashboard(int mode);

// Where the dashboard leaves the 3D view: from the roof picture's height
// down to the dash picture's top; and the part of the dash that reaches up
// into the view ("dast" with its mask "dasm", none when overlay is null).
struct layout {
  int16_t viewtop = 0, viewbottom = 200, overlaytop = 0;
  pc::farptr overlay, overlaymask;
};
const layout& currentlayout();

}  // namespace race::dashboard
