// Behind the 3D scene: the sky, the panorama of one of five sceneries
// standing on the horizon and scrolling with the camera's heading, and the
// ground. The horizon follows the camera's pitch and roll; with partial
// updates only what changed since the page's last frame is painted again.
#pragma once

#include <cstdint>

#include "engine/fixmath.h"
#include "race/dirtyrects.h"

namespace race::horizon {

using dirtyrects::screenrect;

constexpr int backgrounds = 5;  // desert, tropical, alpine, city, country
constexpr uint8_t colouronly = 8;  // loadscenery flag: only set the colours
constexpr int16_t horizondistance = 15000;

// The background's picture file (once per background), then the colours of
// sky, ground, crash band and needle. A background byte above 4 (tracks of
// other tools) shows the country.
void loadscenery(uint8_t background, uint8_t flags);
void freescenery();
bool sceneryloaded();
uint16_t skycolour();
uint16_t groundcolour();
uint16_t bandcolour();
uint16_t needlecolour();
int16_t lowestheight();
pc::farptr picture(int index);  // "scen", "sce2", "sce3", "sce4"

// The backdrop inside r for the heading, with the horizon at row y.
void drawbackdropband(const screenrect& r, int16_t heading, int16_t y);

// The sky, panorama and ground of a frame: up +1 upright, -1 upside down;
// the matrix turns by the camera's roll and pitch. 1 when it painted over
// the whole view.
int16_t drawhorizon(int page, const screenrect& view, int16_t up, const engine::fixmath::matrix3& rollpitch,
                    int16_t roll, int16_t heading, int16_t eyey);

// The heading this frame was drawn with, for the next frame of its page.
void rememberheading(int page, int16_t heading);

}  // namespace race::horizon
