// Screen dumps, and pictures made of them, as PNG files.
#include <png.h>

#include <cstdio>
#include <memory>

#include "platform/video.h"

namespace pc {

// Writes a screenimage as an 8-bit RGB PNG through libpng, one row at a time; savescreenshot
// passes it the current screen. The file closes itself on every return, but the libpng structures
// have to be destroyed by hand on both the failure and the success path. The result is false when
// the file cannot be opened, libpng fails or the final flush fails.
bool savepng(const std::filesystem::path& file, const screenimage& image) {
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "wb"), std::fclose);
  if (!out) return false;
  std::vector<png_byte> row(static_cast<size_t>(image.width) * 3);  // before setjmp: nothing to unwind
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back to this setjmp, so a failure in a later png call also
  // ends in this branch.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
               8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      uint32_t pixel = image.pixels[static_cast<size_t>(y * image.width + x)];
      // Red is in bits 16-23, green in 8-15, blue in 0-7: 0x00FF8040 gives the bytes FF 80 40.
      row[static_cast<size_t>(x) * 3] = static_cast<png_byte>(pixel >> 16);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(pixel >> 8);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(pixel);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fflush(out.get()) == 0;
}

bool savescreenshot(const std::filesystem::path& file) { return savepng(file, screen()); }

}  // namespace pc
