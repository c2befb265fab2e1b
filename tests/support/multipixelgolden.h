// The golden scene of the sample data in a build of several pixels a byte:
// text in the three fonts, the pointer, the flag and dithered and stippled
// polygons, drawn in the back buffer and flipped to the screen. It is looked
// at as PNG (VORTAG_GOLDEN_DIR) when it changes and held by a checksum.
#pragma once

#include <string>

#include "engine/files.h"
#include "engine/polygon.h"
#include "platform/video.h"
#include "tests/support/multipixelfixture.h"
#include "tests/support/samplegame.h"

namespace multipixeltest {

// Colour words of logical colours 1 to 15 (0 for 0), as the build has them.
inline uint16_t logical(int n) { return n == 0 ? 0 : driver::current->colours.logicalcolours[n - 1]; }

inline uint32_t goldenscene(const std::string& name) {
  const driver::entries& d = *driver::current;
  farptr windows[3];
  d.loadmousecursors(windows);
  d.drawhidden();
  d.clearwindow(logical(1));
  farptr bundle = engine::shapefiles::loadshapefile("zrmain");
  for (int i = 0; i < 16; ++i) d.fillrect(static_cast<int16_t>(8 + 19 * i), 150, 17, 10, logical(i));
  engine::polygon::point tri[] = {{20, 170}, {150, 165}, {60, 199}};
  engine::polygon::ditherpolygon(0xAA55, d.colours.materialcolour[26], d.colours.materialsecond[26], 3, tri);
  engine::polygon::point quad[] = {{170, 168}, {310, 166}, {300, 199}, {180, 195}};
  engine::polygon::stipplepolygon(0xCC33, logical(14), 4, quad);
  d.putshapecliphot(engine::resources::locateshape(bundle, "flag"), 280, 20);
  d.andshapexy(engine::resources::locateshape(bundle, "mmou"), 248, 100);
  d.orshapexy(engine::resources::locateshape(bundle, "smou"), 248, 100);
  d.putshapexy(engine::resources::locateshape(bundle, "smou"), 280, 100);
  const char* fonts[] = {"fontdef.fnt", "fontn.fnt", "fontled.fnt"};
  const char* samples[] = {"Vortag: drive, race, replay! 0123456789", "HIGH SCORES  1. ANNA 1:02.35", "12:34.56 -0"};
  for (int i = 0; i < 3; ++i) {
    d.setfont(engine::files::loadfile(fonts[i], true));
    d.setfontcolours(static_cast<uint16_t>(15 - 5 * i), 0);
    d.drawtext(samples[i], 8, static_cast<int16_t>(10 + 30 * i));
    d.drawtextbox("The quick brown fox jumps", 9, static_cast<int16_t>(24 + 30 * i));
  }
  d.flippage();
  testsupport::keepscreen(name + ".png");
  pc::screenimage shown = pc::screen();
  uint32_t h = 2166136261u;
  for (uint32_t v : shown.pixels) h = (h ^ v) * 16777619u;
  return h;
}

}  // namespace multipixeltest
