// The display side of the machine as hosts and tests see it: the frame
// presentation call of the display drivers, what the screen shows, and dumps
// of it as PNG files.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace pc {

// The display drivers call this after each finished frame: a safe point, and
// in virtual time one frame period passes (70 a second).
void present();

// The current BIOS video mode (3, 7, 4, 9, 0Dh or 13h).
uint8_t videomode();
// A DAC colour register: red, green, blue, six bits each.
std::array<uint8_t, 3> dacregister(uint8_t index);

// What the display shows, as 0xRRGGBB pixels: 320 x 200 for the graphics
// modes, 640 x 400 for the 80-column text modes, 720 x 348 for Hercules graphics.
struct screenimage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};
screenimage screen();

// Writes the screen as a PNG file; false (with errno) when the file cannot be written.
bool savescreenshot(const std::filesystem::path& file);
// Writes any picture of 0xRRGGBB pixels as a PNG file, the same way.
bool savepng(const std::filesystem::path& file, const screenimage& image);

// The machine's own 8x8 font: rows top to bottom, bit 7 the left pixel.
std::array<uint8_t, 8> glyph(uint8_t character);

}  // namespace pc
