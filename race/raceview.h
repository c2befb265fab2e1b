// One frame of the race, painter-style: sky, backdrop and ground, clouds,
// then the cells around the camera from far to near with their terrain,
// pieces and signs, both cars with their debris, the start truck, and the
// overlays. Each element records the screen rectangle it covers for the
// dirty-rectangle copy.
#pragma once

#include <cstdint>

#include "race/dirtyrects.h"

namespace race::raceview {

using dirtyrects::screenrect;

constexpr int16_t plateauheight = 450;

// Draws the frame of the followed car's camera into the current drawing
// target: page is the page being drawn (two-page builds), view the 3D view.
void drawraceview(int page, const screenrect& view);

// The explosion frames "ex01".."ex03" of the race's sprite set.
void setexplosions(const pc::farptr frames[3]);

// The heading of the last frame's camera.
int16_t cameraheading();

}  // namespace race::raceview
