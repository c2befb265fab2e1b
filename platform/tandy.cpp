// The Tandy's 320 x 200 mode in sixteen colours (mode 9): 32 KB at B800h in
// four banks, row y in bank y mod 4 at 2000h x (y mod 4) + 160 x (y div 4),
// two pixels a byte with the left one in the high nibble. The video gate
// array turns each pixel through its palette registers into a colour of the
// monitor; programs reach them by port (index at 3DAh, data at 3DEh) or
// through BIOS function 10h.
#include <array>

#include "platform/machinestate.h"
#include "platform/video.h"

namespace pc {
namespace {

constexpr uint16_t segment = 0xB800;
constexpr uint16_t bankbytes = 0x2000;
constexpr int rowbytes = 160;
constexpr uint32_t displaybytes = 4 * bankbytes;

// Gate array registers.
constexpr uint8_t palettemask = 0x01, border = 0x02, firstpalette = 0x10;

farptr rowstart(int y) { return farptr(segment, static_cast<uint16_t>((y & 3) * bankbytes + (y >> 2) * rowbytes)); }

void putpixel(int x, int y, uint8_t colour) {
  farptr at = rowstart(y) + x / 2;
  uint8_t b = peek8(at);
  poke8(at, static_cast<uint8_t>((x & 1) ? (b & 0xF0) | (colour & 15) : (b & 0x0F) | (colour & 15) << 4));
}

void setregister(tandyadapter& t, uint8_t index, uint8_t value) {
  if (index == palettemask) t.palettemask = value & 15;
  else if (index == border) t.border = value & 15;
  else if (index >= firstpalette && index < firstpalette + 16) t.palette[index - firstpalette] = value & 15;
}

}  // namespace

// The BIOS loads the palette registers with the colours of their own numbers.
void tandymodeset(machine& m, bool clear) {
  tandyadapter& t = m.video.tandy;
  t.palettemask = 0x0F;
  t.border = 0;
  for (uint8_t i = 0; i < 16; ++i) t.palette[i] = i;
  if (clear) fill(farptr(segment, 0), 0, displaybytes);
}

// A whole character cell, as the BIOS writes it: the glyph in the colour on
// colour 0.
void tandyglyph(machine&, uint8_t character, int column, int row, uint8_t colour) {
  auto rows = glyph(character);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      putpixel(column * 8 + x, row * 8 + y, (rows[static_cast<size_t>(y)] & (0x80 >> x)) ? colour : 0);
}

void tandyscrollup(machine&) {
  for (int y = 0; y < 192; ++y) copy(rowstart(y), rowstart(y + 8), rowbytes);
  for (int y = 192; y < 200; ++y) fill(rowstart(y), 0, rowbytes);
}

// Function 10h as the Tandy's BIOS has it: 00h one palette register (BL)
// from BH, 01h the border from BH, 02h the 16 registers and the border from
// the 17 bytes at ES:DX.
void tandypaletteservice(machine& m, regs& r) {
  tandyadapter& t = m.video.tandy;
  switch (r.al) {
    case 0x00:
      if (r.bl < 16) setregister(t, static_cast<uint8_t>(firstpalette + r.bl), r.bh);
      break;
    case 0x01: setregister(t, border, r.bh); break;
    case 0x02:
      for (uint8_t i = 0; i < 16; ++i)
        setregister(t, static_cast<uint8_t>(firstpalette + i), peek8(farptr(r.es, r.dx) + i));
      setregister(t, border, peek8(farptr(r.es, r.dx) + 16));
      break;
    default: break;
  }
}

void tandyborder(machine& m, uint8_t colour) { setregister(m.video.tandy, border, colour); }

void tandyout(machine& m, uint16_t port, uint8_t value) {
  tandyadapter& t = m.video.tandy;
  if (port == 0x3DA) t.index = value & 0x1F;
  else setregister(t, t.index, value);
}

screenimage tandyscreen(const videostate& v) {
  const tandyadapter& t = v.tandy;
  std::array<uint32_t, 16> colours;
  for (size_t c = 0; c < colours.size(); ++c) colours[c] = rgbicolour(t.palette[c & t.palettemask]);
  screenimage image{320, 200, std::vector<uint32_t>(320 * 200)};
  for (int y = 0; y < 200; ++y) {
    auto row = bytes(rowstart(y), rowbytes);
    for (int x = 0; x < 320; ++x) {
      uint8_t b = row[static_cast<size_t>(x / 2)];
      image.pixels[static_cast<size_t>(y * 320 + x)] = colours[(x & 1) ? (b & 15) : (b >> 4)];
    }
  }
  return image;
}

}  // namespace pc
