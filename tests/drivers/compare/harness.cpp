/*
 * Runs a scene through one build's driver on a fresh emulated machine and reads the visible screen
 * back from video memory, undoing each adapter's pixel layout. The first build's pixels are turned
 * back into logical colours; a later build is checked the other way, by turning the first build's
 * logical colours into its own pixel values. Both ways go through `drawn`, which sets up, draws,
 * flips the page and reads, in that order. The colour helpers depend on the global current driver,
 * so they work only while a build is selected.
 */
#include "tests/drivers/compare/harness.h"

#include <fstream>

#include "drivers/cga/cga.h"
#include "drivers/ega/ega.h"
#include "drivers/mcga/mcga.h"
#include "drivers/tandy/tandy.h"
#include "engine/memory.h"
#include "engine/shapefiles.h"
#include "platform/cpu.h"
#include "platform/ega.h"
#include "tests/support/fatalerror.h"
#include "tests/support/samplegame.h"
#include "tests/support/shapebundle.h"

namespace comparetest {
namespace {

uint8_t mcgapixel(int x, int y) { return pc::peek8(pc::farptr(0xA000, static_cast<uint16_t>(y * 320 + x))); }

// What the monitor shows: from the CRT controller's start address on.
uint8_t egapixel(int x, int y) {
  // The index port has to be written before the data port is read, as it chooses the register that
  // answers.
  auto crt = [](uint8_t index) {
    pc::outb(0x3D4, index);
    return pc::inb(0x3D5);
  };
  auto start = static_cast<uint16_t>(crt(pc::egaregister::starthigh) << 8 | crt(pc::egaregister::startlow));
  // The offset register counts words, hence the doubling: a value of 20 means 40 bytes, or 320
  // pixels, a row. The cast wraps the address at 64 KB.
  auto at = static_cast<uint16_t>(start + y * 2 * crt(pc::egaregister::offset) + x / 8);
  uint8_t colour = 0;
  // Each plane gives one bit of the colour, plane p giving bit p. The leftmost pixel is bit 7, so
  // column 10 reads bit 5 of its byte.
  for (int p = 0; p < 4; ++p) colour |= ((pc::ega().plane[p][at] >> (7 - x % 8)) & 1) << p;
  return colour;
}

testsupport::shapeentry picture(const std::string& name, uint16_t w, uint16_t h, uint8_t (*pixel)(int, int)) {
  bytes data;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) data.push_back(pixel(x, y));
  return {name, driver::shape{w, h, 4, 2, 24, 16, {}}, data};
}

// The screen on view of the one-page builds of several pixels a byte.
uint8_t cgapixel(int x, int y) {
  // Odd rows lie 0x2000 above the even ones. Pixel (5, 3) is in the byte at 0x2000 + 80 + 1, in
  // bits 5 and 4.
  uint8_t b = pc::peek8(pc::farptr(0xB800, static_cast<uint16_t>((y & 1) * 0x2000 + (y / 2) * 80 + x / 4)));
  return static_cast<uint8_t>((b >> (6 - 2 * (x & 3))) & 3);
}
uint8_t tandypixel(int x, int y) {
  // Rows go round four banks of 0x2000 bytes. Pixel (5, 6) is in the byte at 0x4000 + 160 + 2, in
  // the low nibble because the column is odd.
  uint8_t b = pc::peek8(pc::farptr(0xB800, static_cast<uint16_t>((y & 3) * 0x2000 + (y / 4) * 160 + x / 2)));
  return static_cast<uint8_t>((x & 1) ? b & 15 : b >> 4);
}

uint8_t cgaareapixel(uint16_t c, int x, int y) {
  // Even rows take the high byte and odd rows the low one. The word 0x1234 gives pixels 0, 1, 0, 2
  // on row 0 and 0, 3, 1, 0 on row 1.
  uint8_t b = static_cast<uint8_t>((y & 1) ? c : c >> 8);
  return static_cast<uint8_t>((b >> (6 - 2 * (x & 3))) & 3);
}

// What the first build shows, read back as logical colours.
logicalimage logicalscreen(const build& b) {
  uint8_t logical[256];
  std::fill(std::begin(logical), std::end(logical), 255);
  // Builds the inverse of the colour table. Counting down lets the lowest colour win where several
  // share a pixel value. It asks only about (0, 0), so it suits a build whose pixel value does not
  // depend on the place, as the first one's does not.
  for (int n = 15; n >= 0; --n) logical[b.pixelof(colour(n), 0, 0)] = static_cast<uint8_t>(n);
  logicalimage image;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) image.pixels[static_cast<size_t>(y) * 320 + x] = logical[b.pixel(x, y)];
  return image;
}

}  // namespace

const std::vector<build>& builds() {
  // The order matters: the tests take the front entry as the one the others are measured against.
  static const std::vector<build> all = {
      {"mcga", mcga::select, [](uint16_t c, int, int) { return static_cast<uint8_t>(c); }, mcgapixel},
      {"ega", ega::select, [](uint16_t c, int, int) { return static_cast<uint8_t>(c & 15); }, egapixel},
      {"cga", cga::select, cgaareapixel, cgapixel},
      {"tandy", tandy::select, [](uint16_t c, int, int) { return static_cast<uint8_t>(c & 15); }, tandypixel},
  };
  return all;
}

// n must be 0 to 15. The table starts at logical colour 1, hence the n - 1.
uint16_t colour(int n) { return n == 0 ? 0 : driver::current->colours.logicalcolours[n - 1]; }

uint16_t pattern(uint16_t word) {
  bool lowfirst = driver::current == &cga::table || driver::current == &tandy::table;
  return lowfirst ? static_cast<uint16_t>(word << 8 | word >> 8) : word;
}

void writepictures(const std::filesystem::path& folder) {
  bytes map(256, 0);
  // Puts i in both nibbles: 6 becomes 0x66, which as CGA pixels reads 1, 2, 1, 2. Value 255 maps
  // to itself below, so the marker pixels in "keys" stay distinct from colour 15.
  for (int i = 0; i < 16; ++i) map[i] = static_cast<uint8_t>(i * 0x11);
  map[255] = 0xFF;
  auto bundle = testsupport::bundlebytes({
      {"!eg0", driver::shape{256, 1, 0, 0, 0, 0, {}}, map},
      {"!cg0", driver::shape{256, 1, 0, 0, 0, 0, {}}, map},
      picture("blok", 24, 10, [](int x, int y) { return static_cast<uint8_t>((x * 3 + y * 5 + x / 8) % 16); }),
      picture("mask", 16, 6, [](int x, int y) { return static_cast<uint8_t>((x + y) % 5 == 0 ? 0 : 15); }),
      picture("keys", 16, 8, [](int x, int y) { return static_cast<uint8_t>((x ^ y) % 3 == 0 ? 255 : (x + 2 * y) % 16); }),
      picture("tiny", 8, 3, [](int x, int y) { return static_cast<uint8_t>(1 + (x * y) % 15); }),
  });
  std::ofstream(folder / "pics.VSH", std::ios::binary)
      .write(reinterpret_cast<const char*>(bundle.data()), static_cast<std::streamsize>(bundle.size()));
}

namespace {

// Runs the scene in the build on a machine of its own; `read` looks at the
// screen before the machine goes.
template <class F>
auto drawn(const build& b, const std::filesystem::path& folder, const std::string& name, const scene& s, F read) {
  pc::machineoptions options;
  options.gamedir = folder;
  options.mirrortext = false;
  pc::scopedmachine machine(options);
  coretest::queuekey();  // an unexpected fatal error fails the comparison instead of waiting
  engine::memory::initmemory();
  b.select();
  driver::current->initvideo();
  // Loading comes after the memory is set up and the build selected, as the bundles are converted
  // to that build's format.
  scenefiles files{pc::linear(engine::shapefiles::loadshapefile("pics")),
                   pc::linear(engine::shapefiles::loadpackedshapefile("pics")),
                   pc::linear(engine::shapefiles::loadchunkyshapefile("pics"))};
  // The scene goes to the hidden page and is flipped into view afterwards, since the pixel readers
  // look at what is displayed.
  driver::current->drawhidden();
  driver::current->clearwindow(0);
  s(files);
  driver::current->flippage();
  testsupport::keepscreen(name + "-" + b.name + ".png");
  // Has to run while the machine and the current driver both exist; the image is returned by value
  // and outlives them.
  auto image = read();
  driver::current = nullptr;
  return image;
}

}  // namespace

logicalimage draw(const build& b, const std::filesystem::path& folder, const std::string& name, const scene& s) {
  return drawn(b, folder, name, s, [&b] { return logicalscreen(b); });
}

logicalimage drawagainst(const build& b, const logicalimage& first, const std::filesystem::path& folder,
                         const std::string& name, const scene& s) {
  return drawn(b, folder, name, s, [&] {
    logicalimage image = first;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        uint8_t& n = image.pixels[static_cast<size_t>(y) * 320 + x];
        // Compared forwards because CGA has four pixel values for sixteen logical colours and
        // cannot be mapped back. The range test comes first so that 255 never reaches `colour` as
        // an index.
        if (n > 15 || b.pixelof(colour(n), x, y) != b.pixel(x, y)) n = 254;
      }
    return image;
  });
}

// The limit is tested in both loops, so the scan stops entirely at twenty. A line such as "12,7
// 254/9" means that the first image has 254 at column 12, row 7.
std::string differences(const logicalimage& a, const logicalimage& b) {
  std::string text;
  int shown = 0;
  for (int y = 0; y < a.height && shown < 20; ++y)
    for (int x = 0; x < a.width && shown < 20; ++x)
      if (a.at(x, y) != b.at(x, y)) {
        text += std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(a.at(x, y)) + "/" +
                std::to_string(b.at(x, y)) + "\n";
        ++shown;
      }
  return text;
}

}  // namespace comparetest
