// The CGA's 320 x 200 mode in four colours (mode 4): 16 KB at B800h in two
// banks, the even rows from 0000h and the odd rows from 2000h, 80 bytes a
// row and four pixels a byte with the leftmost in bits 7-6; the colours come
// from the colour select register, which the BIOS sets through function 0Bh.
#include <array>

#include "platform/machinestate.h"
#include "platform/video.h"

namespace pc {
namespace {

constexpr uint16_t segment = 0xB800;
constexpr uint16_t bankbytes = 0x2000;
constexpr int rowbytes = 80;
constexpr uint32_t displaybytes = 2 * bankbytes;
constexpr uint8_t modesetselect = 0x30;  // palette 1, intense colours, background 0
constexpr uint8_t paletteselect = 0x20, intensity = 0x10, background = 0x0F;

farptr rowstart(int y) { return farptr(segment, static_cast<uint16_t>((y & 1) * bankbytes + (y >> 1) * rowbytes)); }

void putpixel(int x, int y, uint8_t colour) {
  farptr at = rowstart(y) + x / 4;
  int shift = 6 - 2 * (x & 3);
  poke8(at, static_cast<uint8_t>((peek8(at) & ~(3 << shift)) | (colour & 3) << shift));
}

}  // namespace

void cgamodeset(machine& m, bool clear) {
  m.video.cga.colourselect = modesetselect;
  if (clear) fill(farptr(segment, 0), 0, displaybytes);
}

// A whole character cell, as the BIOS writes it: the glyph in the colour on
// colour 0.
void cgaglyph(machine&, uint8_t character, int column, int row, uint8_t colour) {
  auto rows = glyph(character);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      putpixel(column * 8 + x, row * 8 + y, (rows[static_cast<size_t>(y)] & (0x80 >> x)) ? colour : 0);
}

void cgascrollup(machine&) {
  for (int y = 0; y < 192; ++y) copy(rowstart(y), rowstart(y + 8), rowbytes);
  for (int y = 192; y < 200; ++y) fill(rowstart(y), 0, rowbytes);
}

// Function 0Bh: 0 sets the background and the intensity (bits 0-4), 1 picks
// the palette by bit 0; the other bits of the register stay.
void cgacolours(machine& m, uint8_t which, uint8_t value) {
  uint8_t& select = m.video.cga.colourselect;
  if (which == 0) select = static_cast<uint8_t>((select & paletteselect) | (value & (intensity | background)));
  else if (which == 1) select = static_cast<uint8_t>((select & ~paletteselect) | ((value & 1) ? paletteselect : 0));
}

screenimage cgascreen(const videostate& v) {
  const uint8_t select = v.cga.colourselect;
  const uint8_t first = (select & paletteselect) ? 3 : 2;  // cyan or green, then two steps of 2
  const uint8_t bright = (select & intensity) ? 8 : 0;
  std::array<uint32_t, 4> colours{rgbicolour(select & background)};
  for (uint8_t c = 1; c < 4; ++c) colours[c] = rgbicolour(static_cast<uint8_t>((first + 2 * (c - 1)) | bright));
  screenimage image{320, 200, std::vector<uint32_t>(320 * 200)};
  for (int y = 0; y < 200; ++y) {
    auto row = bytes(rowstart(y), rowbytes);
    for (int x = 0; x < 320; ++x)
      image.pixels[static_cast<size_t>(y * 320 + x)] = colours[(row[static_cast<size_t>(x / 4)] >> (6 - 2 * (x & 3))) & 3];
  }
  return image;
}

}  // namespace pc
