#include "race/replayfile.h"

namespace race::replayfile {

namespace {

// Offsets inside the image.
constexpr uint32_t opponentbyte = 6;
constexpr uint32_t ratebyte = 22;
constexpr uint32_t tickcountword = 24;
constexpr uint32_t backgroundbyte = headerbytes + 900;
constexpr uint32_t terrainlayer = backgroundbyte + 1;

constexpr int gridsize = 30;
constexpr uint8_t lastopponent = 6;
constexpr uint8_t lastbackground = 4;
constexpr uint8_t lastterrain = 18;
constexpr uint8_t firstslopeform = 182;  // derived at run time, never stored
constexpr uint8_t lastslopeform = 197;
constexpr uint8_t lasttilecode = 215;
constexpr uint8_t fillerdiagonal = 253;  // owner one column left, one row up
constexpr uint8_t fillerbelow = 254;     // owner one row up
constexpr uint8_t fillerright = 255;     // owner one column left

bool tilecodeknown(uint8_t code) {
  if (code >= fillerdiagonal) return true;
  return code <= lasttilecode && (code < firstslopeform || code > lastslopeform);
}

// The tile layer stores grid row 29 first, so element i is column i mod 30 of
// grid row 29 - i / 30; a filler's owner must lie inside the grid.
bool ownerinside(uint8_t code, int element) {
  bool firstcolumn = element % gridsize == 0;
  bool firstrow = element / gridsize == gridsize - 1;
  switch (code) {
    case fillerdiagonal: return !firstcolumn && !firstrow;
    case fillerbelow: return !firstrow;
    case fillerright: return !firstcolumn;
    default: return true;
  }
}

const char* checktrack(std::span<const uint8_t> image) {
  for (int i = 0; i < gridsize * gridsize; ++i) {
    uint8_t code = image[headerbytes + i];
    if (!tilecodeknown(code)) return "REPLAY TRACK HAS AN UNKNOWN TILE CODE";
    if (!ownerinside(code, i)) return "REPLAY TRACK HAS A FILLER WITHOUT ITS PIECE";
    if (image[terrainlayer + i] > lastterrain) return "REPLAY TRACK HAS AN UNKNOWN TERRAIN CODE";
  }
  if (image[backgroundbyte] > lastbackground) return "REPLAY TRACK HAS AN UNKNOWN BACKGROUND";
  return nullptr;
}

}  // namespace

const char* checkreplay(std::span<const uint8_t> image) {
  if (image.size() < logoffset) return "REPLAY FILE TOO SHORT";
  uint16_t ticks = static_cast<uint16_t>(image[tickcountword] | (image[tickcountword + 1] << 8));
  if (ticks > maxticks) return "REPLAY FILE HAS MORE THAN 12000 TICKS";
  if (image.size() != logoffset + ticks) return "REPLAY FILE LENGTH DOES NOT MATCH ITS TICK COUNT";
  uint8_t rate = image[ratebyte];
  if (rate != 10 && rate != 20) return "REPLAY FILE TICK RATE IS NOT 10 OR 20";
  if (image[opponentbyte] > lastopponent) return "REPLAY FILE NAMES AN UNKNOWN OPPONENT";
  return checktrack(image);
}

}  // namespace race::replayfile
