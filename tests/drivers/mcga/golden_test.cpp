// Golden scenes: drawn once, looked at once as PNG, then held by a checksum
// of the screen so that any change to the drawing shows.
#include "tests/support/mcgafixture.h"

#include "engine/polygon.h"
#include "engine/primitives.h"
#include "tests/support/checksum.h"
#include "tests/support/samplegame.h"

namespace mcgatest {
namespace {

using testsupport::fnv;

// Gives the DAC values in 0..63 that differ between the components: index 10 becomes 6, 30, 53.
// Indices 64 apart get the same colour. This affects how the kept PNG looks, not the checksum,
// which is taken over colour numbers.
void greypalette() {
  uint8_t rgb[768];
  for (int i = 0; i < 256; ++i) {
    rgb[3 * i] = static_cast<uint8_t>((i * 7) % 64);
    rgb[3 * i + 1] = static_cast<uint8_t>((i * 3) % 64);
    rgb[3 * i + 2] = static_cast<uint8_t>(63 - (i % 64));
  }
  mcga::setdacblock(0, 256, rgb);
}

TEST_F(Mcga, GoldenSceneOfPolygonsDiscsAndWheels) {
  greypalette();
  // The scene is built on the hidden page, so the flip has to come before the screen is kept and
  // captured.
  mcga::table.drawhidden();
  mcga::clearwindow(0);
  using engine::polygon::point;
  point star[] = {{160, 10}, {180, 70}, {240, 70}, {190, 100}, {210, 160}, {160, 125},
                  {110, 160}, {130, 100}, {80, 70}, {140, 70}};
  engine::polygon::solidpolygon(40, 10, star);
  // The triangle passes the left and bottom screen edges and the quad below the right and bottom
  // ones, which brings polygon clipping into the scene.
  point tri[] = {{-40, 150}, {90, 120}, {20, 230}};
  engine::polygon::ditherpolygon(0xAA55, 100, 20, 3, tri);
  point quad[] = {{250, 120}, {340, 110}, {330, 210}, {240, 190}};
  engine::polygon::stipplepolygon(0xCC33, 200, 4, quad);
  for (int i = 0; i < 8; ++i) mcga::table.drawdisc(static_cast<int16_t>(20 + 35 * i), 185, static_cast<uint16_t>(4 + 6 * i), 60);
  engine::primitives::screenwheel w{{270, 40, 270, 15, 290, 40}, 282, 44};
  engine::primitives::drawwheel(&w, 9000, 8, 15, 7);
  engine::primitives::drawrectangle(5, 5, 60, 50, 15);
  // Twelve lines from (30, 28): i % 4 gives x ends -30, 10, 50 and 90, i / 4 gives y ends -2, 28
  // and 58, so some leave the screen.
  for (int i = 0; i < 12; ++i)
    engine::polygon::drawline(30, 28, static_cast<int16_t>(30 + 40 * (i % 4 - 1.5)), static_cast<int16_t>(28 + 30 * (i / 4 - 1)), 15);
  mcga::table.flippage();
  testsupport::keepscreen("mcga-polygons.png");
  EXPECT_EQ(fnv(capture().pixels), 3329798489u);
}

}  // namespace
}  // namespace mcgatest
