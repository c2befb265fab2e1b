// What the monitor shows: the display memory of the current mode turned into
// host pixels, for the window and for screen dumps.
#include "platform/machinestate.h"
#include "platform/video.h"

namespace pc {
namespace {

uint32_t fromdac(const std::array<uint8_t, 3>& c) {
  auto eight = [](uint8_t six) { return static_cast<uint32_t>(six << 2 | six >> 4); };
  return eight(c[0]) << 16 | eight(c[1]) << 8 | eight(c[2]);
}

// A 6-bit rgbRGB EGA colour.
uint32_t fromega(uint8_t c) {
  auto level = [c](int high, int low) {
    return static_cast<uint32_t>(((c >> high) & 1) * 0xAA + ((c >> low) & 1) * 0x55);
  };
  return level(2, 5) << 16 | level(1, 4) << 8 | level(0, 3);
}

// A palette value of the 200-line modes: red, green, blue and intensity
// in bit 4.
uint32_t fromrgbi(uint8_t c) { return rgbicolour(static_cast<uint8_t>((c & 7) | (c >> 1 & 8))); }

screenimage blank(int width, int height) {
  return screenimage{width, height, std::vector<uint32_t>(static_cast<size_t>(width * height), 0)};
}

screenimage mcga(const videostate& v) {
  screenimage image = blank(320, 200);
  auto memory = bytes(farptr(0xA000, 0), 64000);
  std::array<uint32_t, 256> colours;
  for (size_t c = 0; c < colours.size(); ++c) colours[c] = fromdac(v.dac[c]);
  for (size_t i = 0; i < 64000; ++i) image.pixels[i] = colours[memory[i]];
  return image;
}

// Mode 0Dh: the four planes from the CRT controller's start address on, rows
// as far apart as its offset register says (in words), through the palette.
screenimage ega(const videostate& v) {
  screenimage image = blank(320, 200);
  std::array<uint32_t, 16> colours;
  for (size_t c = 0; c < colours.size(); ++c) colours[c] = fromrgbi(v.palette[c]);
  const egaadapter& a = v.ega;
  uint16_t start = static_cast<uint16_t>(v.crt[egaregister::starthigh] << 8 | v.crt[egaregister::startlow]);
  uint16_t rowbytes = static_cast<uint16_t>(2 * v.crt[egaregister::offset]);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      auto at = static_cast<uint16_t>(start + y * rowbytes + x / 8);
      int bit = 7 - (x & 7), colour = 0;
      for (int p = 0; p < 4; ++p) colour |= (a.plane[p][at] >> bit & 1) << p;
      image.pixels[static_cast<size_t>(y * 320 + x)] = colours[static_cast<size_t>(colour)];
    }
  return image;
}

// 80 x 25 cells of 8 x 16 pixels: the 8 x 8 glyphs doubled in height.
screenimage text(const videostate& v) {
  screenimage image = blank(640, 400);
  bool mono = v.mode == 7;
  farptr memory(mono ? 0xB000 : 0xB800, 0);
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      uint16_t cell = peek16(memory + (row * 80 + column) * 2);
      uint8_t attribute = static_cast<uint8_t>(cell >> 8);
      uint32_t ink = mono ? ((attribute & 7) ? ((attribute & 8) ? 0xFFFFFF : 0xAAAAAA) : 0)
                          : fromega(v.palette[attribute & 15]);
      uint32_t paper = mono ? ((attribute & 0x70) == 0x70 ? 0xAAAAAA : 0)
                            : fromega(v.palette[(attribute >> 4) & 7]);
      if (mono && (attribute & 0x70) == 0x70) ink = 0;
      auto rows = glyph(static_cast<uint8_t>(cell));
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
          bool set = rows[static_cast<size_t>(y / 2)] & (0x80 >> x);
          image.pixels[static_cast<size_t>((row * 16 + y) * 640 + column * 8 + x)] = set ? ink : paper;
        }
    }
  }
  return image;
}

// Hercules graphics: 720 x 348, one bit a pixel, four banks; page 1 at B800h.
screenimage hercules(const videostate& v) {
  uint16_t page = (v.herculesmode & 0x80) ? 0xB800 : 0xB000;
  screenimage image = blank(720, 348);
  for (int y = 0; y < 348; ++y)
    for (int x = 0; x < 720; ++x) {
      uint8_t b = peek8(farptr(page, static_cast<uint16_t>((y & 3) * 0x2000 + (y / 4) * 90 + x / 8)));
      if (b & (0x80 >> (x & 7))) image.pixels[static_cast<size_t>(y * 720 + x)] = 0xFFFFFF;
    }
  return image;
}

}  // namespace

uint32_t rgbicolour(uint8_t c) {
  uint32_t i = (c >> 3 & 1) * 0x55;
  uint32_t r = (c >> 2 & 1) * 0xAA + i, g = (c >> 1 & 1) * 0xAA + i, b = (c & 1) * 0xAA + i;
  if ((c & 15) == 0x06) g = 0x55;
  return r << 16 | g << 8 | b;
}

screenimage screen() {
  const videostate& v = current().video;
  if ((v.herculesmode & 0x0A) == 0x0A) return hercules(v);  // graphics, display on
  switch (v.mode) {
    case 0x13: return mcga(v);
    case 0x04: return cgascreen(v);
    case 0x09: return tandyscreen(v);
    case 0x0D: return ega(v);
    default: return text(v);
  }
}

}  // namespace pc
