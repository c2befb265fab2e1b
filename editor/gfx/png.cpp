// The window as a PNG file: the headless back end's screen dumps.
#include "editor/gfx/png.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace quarvel::gfx {

// Packs one row at a time into RGB bytes and hands it to libpng; pixels must hold at least width *
// height colours.
bool savepng(const std::string& path, std::span<const colour> pixels, int width, int height) {
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!out) return false;
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);  // before setjmp: nothing to unwind
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back to this setjmp, which then returns nonzero, so a
  // failure in a later call also ends here with false. The file is closed by its unique_ptr.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      colour c = pixels[static_cast<size_t>(y) * width + x];
      // The alpha byte is dropped: 0xFF102030 is stored as 10, 20, 30 hex.
      row[static_cast<size_t>(x) * 3] = static_cast<png_byte>(c >> 16);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(c >> 8);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Flushing here brings out a write error that the closing deleter would ignore.
  return std::fflush(out.get()) == 0;
}

}  // namespace quarvel::gfx
