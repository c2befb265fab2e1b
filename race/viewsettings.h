// How the race is shown: the camera view, whose car it follows, and the
// frame bookkeeping that the race loop keeps and the race view, the dirty
// rectangles and the overlays read. The detail level and the partial screen
// updates are the performance settings' (engine/performance.h): the detail
// level as set, the partial updates in the race's working copy.
#pragma once

#include <cstdint>

namespace race::viewsettings {

// The performance settings the race view reads.
uint8_t detail();         // 0 finest .. 4 coarsest
bool partialupdate();     // copy only the changed rectangles to the screen

// Camera views.
constexpr uint8_t cockpit = 0, chase = 1, orbit = 2, tv = 3;
constexpr uint8_t coarsestdetail = 4;

struct settings {
  uint8_t cameraview = cockpit;
  uint8_t followopponent = 0;
  uint8_t fullredraw = 0;     // frames still to be drawn in full
  uint8_t pageindex = 0;      // the page being drawn (two-page builds)
  uint8_t demo = 0;
  int16_t cloudazimuth = 0;   // of this race
  int16_t dashboardtop = 0;   // the top of the 3D view under the dashboard's roof
};
settings& current();

}  // namespace race::viewsettings
