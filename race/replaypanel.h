// The replay panel: in the replay state the race is shown like a video
// recorder, with buttons to go to the end, rewind with acceleration, play
// fast, play, pause, go back to the start and open the race menu, zoom and
// pan controls for the orbit and TV cameras, a position bar and two race
// times. Keyboard and mouse drive it; keys it does not use go to the race.
#pragma once

#include <cstdint>

#include "platform/memory.h"

namespace race::replaypanel {

// Modes of replaypanel (mode 0 is findpictures).
constexpr int drawing = 1;   // (shown tick, target tick): what changed on the current page
constexpr int lighting = 2;  // (button): that button lit, the others off
constexpr int input = 3;     // one pass of replay input: 1 when the race's keys used a key

// Controls.
constexpr int forwardbutton = 0, rewindbutton = 1, fastbutton = 2, playbutton = 3, pausebutton = 4,
              startbutton = 5, menubutton = 6, zoomcontrol = 7, pancontrol = 8, controlcount = 9;
constexpr int buttoncount = 7;  // the controls that light up

int16_t replaypanel(int mode, uint16_t a = 0, uint16_t b = 0);

// The 23 pictures in the loaded "zrgame" block; pause lit.
void findpictures(pc::farptr zrgame);
// The panel is drawn anew on that page next time.
void forgetpage(int page);

// For tests: the selected control and the lit button.
int selected();
int lit();

}  // namespace race::replaypanel
