// The player's dashboard in the cockpit view: the steering wheel in three
// positions with the marker on its rim, the instrument panel with its
// needles (or digits) and, while the gear changes, the gear box with its
// knob. Drawn whole after a change of layout, then only where a value
// changed, for each display page on its own.
#pragma once

#include <cstdint>

#include "platform/memory.h"

namespace race::dashboard {

// Modes of dashboard().
constexpr int load = 0, fulldraw = 1, update = 2, release = 3;

// The layout the loaded pictures give: the 3D view runs from viewtop (the
// roof's height) to viewbottom (the dash's top); overlaytop is where the
// part of the dashboard that reaches into the view begins (0 without one).
struct layout {
  int16_t viewtop = 0, viewbottom = 200, overlaytop = 0;
  pc::farptr overlay, overlaymask;  // "dast" and "dasm", or null
};

void dashboard(int mode);
const layout& currentlayout();

}  // namespace race::dashboard
