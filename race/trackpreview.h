// The track menu's picture of the current track: the whole grid in 3D at
// half size, seen from a fixed point above and in front of it, on the
// track's scenery, painted cell by cell from the far row to the near one.
#pragma once

namespace race::trackpreview {

// Draws into the current drawing target. The caller has the scenery and
// the track shapes loaded, the field of view at 40 by 40 degrees for 320 by
// 200, and the page cleared to the ground colour.
void drawtrackpreview();

}  // namespace race::trackpreview
