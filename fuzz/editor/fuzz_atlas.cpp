// The TGA atlas decoder on any bytes: a picture that is filled, or a refusal,
// never a read past the file or a size the file cannot hold.
#include <cstddef>
#include <cstdint>
#include <span>

#include "editor/atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quarvel::gfx::image picture;
  if (quarvel::atlas::decodetga(std::span(data, size), picture).empty() &&
      picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height)
    __builtin_trap();
  return 0;
}
