// The editor's window: 640 x 480 pixels of 32-bit ARGB colour words with an
// 80 x 30 grid of 8 x 16 text cells. Drawing happens between a lock and an
// unlock; the outermost unlock shows the picture.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace quarvel::gfx {

using colour = uint32_t;  // alpha << 24 | red << 16 | green << 8 | blue

constexpr int screenwidth = 640, screenheight = 480;
constexpr int cellwidth = 8, cellheight = 16;
constexpr int textcolumns = screenwidth / cellwidth, textrows = screenheight / cellheight;

// Pixels of this colour are skipped by transparent copies.
constexpr colour maskcolour = 0xFFFF00FF;

// Opens the window on the back end chosen by startlayer (input.h); the
// picture starts black.
void openscreen();
void setcaption(const std::string& caption);

void lockscreen();
void unlockscreen();

// All coordinates are pixels; boxes include both corners; everything clips
// to the window.
void setpixel(int x, int y, colour c);
colour pixel(int x, int y);
void drawline(int x1, int y1, int x2, int y2, colour c);
void outlinebox(int x1, int y1, int x2, int y2, colour c);
void fillbox(int x1, int y1, int x2, int y2, colour c);

// The picture, row by row, for back ends and tests.
std::span<const colour> screenpixels();

}  // namespace quarvel::gfx
