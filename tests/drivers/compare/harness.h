// The cross-build harness: the same scene drawn through each build's driver,
// each on a machine of its own, and the screens on view read back as
// logical colours through the build's colour tables, so that where the
// builds must agree they can be compared pixel for pixel. A build is one row
// of `builds()`; a scene is a function that draws with logical colours.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drivers/mcga/driver.h"
#include "platform/machine.h"

namespace comparetest {

using bytes = std::vector<uint8_t>;

// The screen on view, a logical colour (or 255 for a pixel no logical
// colour gives) per pixel.
struct logicalimage {
  int width = 320, height = 200;
  bytes pixels = bytes(64000, 0);
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  friend bool operator==(const logicalimage&, const logicalimage&) = default;
};

struct build {
  const char* name;
  void (*select)();
  // The pixel value the adapter stores for a colour word filling an area at
  // (x, y) (MCGA its low byte, EGA and Tandy its low nibble, CGA the two
  // bits at the pixel's place in the byte of its row), and the value of a
  // pixel of the screen on view.
  uint8_t (*pixelof)(uint16_t colour, int x, int y);
  uint8_t (*pixel)(int x, int y);
};
const std::vector<build>& builds();

// The adapter value of logical colour n (0 is 0 in every build).
uint16_t colour(int n);
// The pattern word of a patterned fill that looks in the current build as
// the pattern does in the first: the builds whose even rows take the low
// byte (CGA, Tandy) get its bytes exchanged.
uint16_t pattern(uint16_t word);

// What every scene may read: the bundle of test pictures loaded by the
// build's own loaders.
struct scenefiles {
  uint32_t pictures;  // linear address of the bundle in the build's format
  uint32_t packed;    // the same pictures packed
  uint32_t chunky;    // one byte a pixel, for the keyed and scaled blits
};
using scene = std::function<void(const scenefiles&)>;

// Draws the scene in the build, on a fresh machine whose game folder holds
// the test pictures, and returns the screen on view as logical colours
// through the first build's colour tables. With VORTAG_GOLDEN_DIR set the
// screen is also written there as "<name>-<build>.png".
logicalimage draw(const build& b, const std::filesystem::path& folder, const std::string& name, const scene& s);
// The same, for a later build, compared with the first build's picture: a
// pixel holds its logical colour where the build shows what its colour
// tables make of that logical colour there, and 254 where it does not.
logicalimage drawagainst(const build& b, const logicalimage& first, const std::filesystem::path& folder,
                         const std::string& name, const scene& s);

// Writes the test pictures into the folder: 256-colour shapes of logical
// colours with the identity colour maps ("!eg0", and "!cg0", whose cells of
// colour 4a + b hold a on even and b on odd columns, as the CGA's colour
// words of the logical colours do).
void writepictures(const std::filesystem::path& folder);

// The pixels where two images differ, as "x,y a/b" lines (at most 20).
std::string differences(const logicalimage& a, const logicalimage& b);

}  // namespace comparetest
