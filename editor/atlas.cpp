/*
 * Unpacks a run-length-encoded picture into the one image the editor draws from. loadatlas reads
 * the file, has decodetga decode it into a local image and checks that image's size before moving
 * it into the shared state. atlasimage hands that state out by reference, so its contents change
 * under the holder when loadatlas or freeatlas runs.
 */
#include "editor/atlas.h"

#include <vector>

#include "editor/paths.h"

namespace quarvel::atlas {

namespace {

constexpr size_t headersize = 18;
constexpr size_t pixelsize = 4;
constexpr size_t filelimit = 64u << 20;

struct atlasstate {
  gfx::image picture;
};
atlasstate state;

gfx::colour colourat(const uint8_t* p) {  // stored blue, green, red, alpha
  return static_cast<gfx::colour>(p[3]) << 24 | static_cast<gfx::colour>(p[2]) << 16 |
         static_cast<gfx::colour>(p[1]) << 8 | p[0];
}

}  // namespace

const gfx::image& atlasimage() { return state.picture; }
void freeatlas() { state.picture = gfx::image{}; }

std::string decodetga(std::span<const uint8_t> file, gfx::image& picture) {
  if (file.size() < headersize) return "too short for a TGA header";
  int width = file[12] | file[13] << 8, height = file[14] | file[15] << 8;
  if (width == 0 || height == 0) return "a picture without pixels";
  // A packet of five bytes gives at most 128 pixels: a size the file cannot
  // hold is refused before anything is reserved for it.
  uint64_t pixels = static_cast<uint64_t>(width) * height;
  // Whole five-byte packets are counted before multiplying: 480 x 272 is 130560 pixels, or 1020
  // packets, so 5100 bytes after the header pass and 5099 do not.
  if (pixels > (file.size() - headersize) / (1 + pixelsize) * 128) return "a size beyond the file";
  gfx::image decoded(width, height);
  size_t at = headersize;
  uint64_t filled = 0;
  while (filled < pixels) {
    if (at >= file.size()) return "the pixels end before the picture is full";
    uint8_t header = file[at++];
    // The low seven bits hold the count less one and the top bit marks a repeat: 83h is four
    // pixels of one stored colour, 03h four pixels from sixteen bytes.
    uint64_t count = (header & 127u) + 1;
    bool repeated = header & 128u;
    size_t needed = repeated ? pixelsize : pixelsize * count;
    // at cannot exceed the file size here, so the subtraction does not wrap.
    if (file.size() - at < needed) return "the pixels end before the picture is full";
    // Packets may run on into the next row; one past the last row is dropped.
    for (uint64_t i = 0; i < count && filled < pixels; ++i, ++filled)
      decoded.pixels[filled] = colourat(&file[at + (repeated ? 0 : i * pixelsize)]);
    at += needed;
  }
  picture = std::move(decoded);
  return "";
}

std::string loadatlas(std::string name) {
  if (name.find('.') == std::string::npos) name += ".tga";
  std::vector<uint8_t> file;
  // Asking for one byte past the limit lets the next test tell a file over it from one exactly at
  // it.
  if (!paths::readwhole(name, file, filelimit + 1)) return "Cannot read the graphics file " + name;
  if (file.size() > filelimit) return "The graphics file " + name + " is too large";
  gfx::image picture;
  if (std::string problem = decodetga(file, picture); !problem.empty())
    return "The graphics file " + name + " is damaged: " + problem;
  if (picture.width < minimumwidth || picture.height < minimumheight)
    return "The graphics file " + name + " is smaller than " + std::to_string(minimumwidth) + " x " +
           std::to_string(minimumheight);
  state.picture = std::move(picture);
  return "";
}

}  // namespace quarvel::atlas
