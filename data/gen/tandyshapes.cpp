/*
 * Halves the width in the copied header, clears its last four bytes, then packs each pixel pair
 * into one byte through the colour map.
 */
#include "tandyshapes.h"

namespace datagen::tandyshapes {

bytes convert(const bytes& item, const bytes& map) {
  size_t w = static_cast<size_t>(item[0] | item[1] << 8), h = static_cast<size_t>(item[2] | item[3] << 8);
  auto posy = static_cast<int16_t>(item[10] | item[11] << 8);
  bytes out(item.begin(), item.begin() + 12);
  setle16(out, 0, static_cast<uint16_t>(w / 2));
  out.insert(out.end(), 4, 0);
  for (size_t r = 0; r < h; ++r) {
    bool odd = (r + static_cast<size_t>(posy)) & 1;
    for (size_t j = 0; j + 1 < w; j += 2) {
      uint8_t a = map[item[16 + r * w + j]], b = map[item[16 + r * w + j + 1]];
      // For a = 0x12 and b = 0x34 an even row gives 0x14 and an odd one 0x23.
      out.push_back(odd ? static_cast<uint8_t>((a & 0x0F) << 4 | b >> 4) : static_cast<uint8_t>((a & 0xF0) | (b & 0x0F)));
    }
  }
  return out;
}

}  // namespace datagen::tandyshapes
