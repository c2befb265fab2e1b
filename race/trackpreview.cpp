/*
 * Paints in layers, each over the one before: sky, scenery picture, ground, then the grid in 3D.
 * The fixed camera's pitch gives the horizon line that places the flat layers. drawcell() adds a
 * cell's terrain and piece to the polygon list, which is drawn before the next cell is added, so
 * nearer rows cover farther ones. Positions pass through add(), which makes them relative to the
 * eye and halves them.
 */
#include "race/trackpreview.h"

#include <algorithm>

#include "engine/display.h"
#include "engine/fixmath.h"
#include "race/ground.h"
#include "race/horizon.h"
#include "race/pipeline.h"
#include "race/piecetable.h"
#include "race/raceshapes.h"
#include "race/raceview.h"

using engine::display::driverentries;

namespace race::trackpreview {
namespace {

namespace fm = engine::fixmath;
namespace pt = race::piecetable;

// 15360 is 15 x 1024, the middle of the 30 columns; -2800 lies in front of the near row.
constexpr fm::vector3 eye{15360, 20200, -2800};
// The far edge of the grid at ground level, relative to the eye and halved: -20200 / 2 = -10100
// and (30720 + 2800) / 2 = 16760.
constexpr fm::vector3 horizonpoint{0, -10100, 16760};
constexpr uint8_t keepandground = 4 | pipeline::keeporder;
constexpr uint8_t plateau = 6, firstslope = 7, lastslope = 10;
// The plateau block under a piece by its multi-cell bits: one cell, two
// rows, two columns, two by two.
constexpr const char* blocknames[4] = {"high", "hig1", "hig2", "hig3"};
constexpr uint8_t animated = 255;

using engine::fixmath::wrap16;

void add(int16_t x, int16_t y, int16_t z, const pipeline::shape3drecord* shape, int16_t yaw, uint8_t paint,
         uint8_t flags) {
  if (!shape) return;
  pipeline::drawobject o{};
  // Halved before the cut to 16 bits: the far row's 30208 + 2800 = 33008 would overflow, while
  // 16504 fits.
  o.x = wrap16((x - eye.x) >> 1), o.y = wrap16((y - eye.y) >> 1), o.z = wrap16((z - eye.z) >> 1);
  o.shape = shape;
  o.yaw = yaw;
  o.radius = 1024;
  o.paintset = paint == animated ? 0 : paint;
  o.flags = flags;
  pipeline::addshape(o);
}

// A cell's terrain, low or in full detail.
void terrainat(int column, int row, uint8_t terrain, bool full) {
  if (terrain == 0) return;
  const pt::piecerecord& r = pt::piece(pt::terrainrecordbase + terrain);
  add(wrap16(1024 * column + 512), terrain == plateau ? raceview::plateauheight : 0, wrap16(1024 * (29 - row) + 512),
      raceshapes::shapeof(full ? r.shape : r.lowshape), static_cast<int16_t>(r.orientation), r.surface, keepandground);
}

void drawcell(int column, int row) {
  uint8_t tile = ground::tileat(column, row), terrain = ground::terrainat(column, row);
  if (tile >= pt::fillerdiagonal) return;  // its owner draws the piece
  if (tile >= pt::piececount) tile = 0;
  if (tile != 0 && terrain >= firstslope && terrain <= lastslope) {
    // The slope form stands for piece and hillside together, so the terrain is cleared, which also
    // keeps the height at 0.
    tile = pt::slopeelement(terrain, tile);
    terrain = 0;
  }
  const int16_t height = terrain == plateau ? raceview::plateauheight : 0;
  // Filler cells return early without drawing their terrain, so these pieces draw the ground of
  // all four cells first.
  if (tile >= 105 && tile <= 108) {
    for (int k = 0; k < 4; ++k) {
      const int c = column + (k & 1), r = row + (k >> 1);
      if (c < 30 && r < 30) terrainat(c, r, ground::terrainat(c, r), true);
    }
  } else if (!(terrain == plateau && tile != 0)) {
    terrainat(column, row, terrain, false);
  }
  if (tile == 0) return;
  const pt::piecerecord& p = pt::piece(tile);
  int16_t x, z;
  ground::referencepoint(column, row, tile, x, z);
  // Replaces the plateau terrain skipped above with a block of the piece's size: cell bits 3 take
  // "hig3".
  if (terrain == plateau)
    add(x, height, z, &raceshapes::trackshape(pt::trackshapeindex(blocknames[p.cells & 3])), 0, 0, keepandground);
  const int16_t yaw = static_cast<int16_t>(p.orientation);
  if (p.companion != 0) {
    const pt::piecerecord& c = pt::piece(p.companion);
    add(x, height, z, raceshapes::shapeof(c.lowshape), yaw, c.surface, keepandground);
  }
  add(x, height, z, raceshapes::shapeof(p.lowshape), yaw, p.surface, static_cast<uint8_t>(p.groundlevel | 4));
}

}  // namespace

void drawtrackpreview() {
  // Aims at height 2800 and depth 10960, which is 17400 below the eye and 13760 ahead of it.
  const fm::angle pitch = fm::polarangle(2800 - 20200, static_cast<int16_t>(fm::length2d(0, 10960 + 2800)));
  fm::vector3 h;
  fm::rotatevector(horizonpoint, pipeline::makematrix(0, pitch, 0, 1), h);
  const int16_t horizon = std::max<int16_t>(fm::projectpoint(h).y, 0);
  if (horizon - horizon::lowestheight() > 0) {
    driverentries().setclip(0, 320, 0, wrap16(horizon - horizon::lowestheight()));
    driverentries().clearwindow(horizon::skycolour());
  }
  if (horizon::sceneryloaded()) {
    const pc::farptr panorama = horizon::picture(2);
    driverentries().setclip(0, 320, 0, 100);
    // Rests the picture's bottom on the horizon by subtracting its height, the word at offset 2.
    driverentries().putshapeclipxy(panorama, 0, wrap16(horizon - static_cast<int16_t>(pc::peek16(panorama + 2))));
  }
  if (horizon < 200) {
    driverentries().setclip(0, 320, horizon, 200);
    driverentries().clearwindow(horizon::groundcolour());
  }
  driverentries().setclip(0, 320, 0, 200);
  pipeline::setcamera(0, pitch, 0, dirtyrects::fullscreen, true);
  for (int row = 0; row < 30; ++row)
    for (int column = 0; column < 30; ++column) {
      drawcell(column, row);
      pipeline::drawpolylist();
    }
}

}  // namespace race::trackpreview
