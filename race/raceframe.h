// One frame of the race on the hidden or off-screen page: the screen laid
// out for the race state and the player's switches (the 3D view, the
// dashboard with the part of it that reaches into the view, the replay
// panel), drawn in full after a change of layout for every display page and
// afterwards only where it changed, then shown or flipped to.
#pragma once

#include "race/dirtyrects.h"

namespace race::raceframe {

// Before a race: the whole screen is the view, nothing is laid out yet, and
// the first frame goes to page 0.
void startframes();

// One frame, shown when drawn.
void drawframe();

// The next frame lays the screen out anew and draws it in full.
void forcelayout();

// What the last layout decided: the 3D view's rectangle, whether the
// dashboard is drawn (from the view's bottom down to dashboardbottom) and
// whether the replay panel is on the screen.
struct layout {
  dirtyrects::screenrect view;
  int16_t dashboardbottom;
  bool dashboard, panel;
};
layout lastlayout();
bool panelshown();

// Two-page builds: page 0 becomes the displayed page, showing what the
// displayed page showed.
void showpage0();

}  // namespace race::raceframe
