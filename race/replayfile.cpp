/*
 * Moves a replay between its file and one contiguous block that ends in the input log, so header,
 * track and inputs travel in a single copy. Loading bounds the size, reads into a private buffer,
 * checks every field and only then overwrites the block and the current setup. Saving goes the
 * other way: it refreshes the header from the current setup and writes the block out directly. The
 * outcome of the last load stays in module state for the caller to show.
 */
#include "race/replayfile.h"

#include <cstddef>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/memory.h"
#include "frontend/gamesetup.h"
#include "platform/modulestate.h"
#include "race/piecetable.h"
#include "race/racetimer.h"

namespace race::replayfile {

namespace {

struct replaystate {
  // Points at a string literal, so nothing frees it. Every loadreplay sets it again, to null on
  // success.
  const char* refusal = nullptr;
};
pc::modulestate<replaystate> self;

// Offsets inside the image.
using frontend::gamesetup::gamesetup;
// The setup starts the image, so its field offsets index the bytes directly; the track's fields
// need headerbytes added.
constexpr uint32_t opponentbyte = offsetof(gamesetup, opponent);
constexpr uint32_t ratebyte = offsetof(gamesetup, tickrate);
constexpr uint32_t tickcountword = offsetof(gamesetup, tickcount);
constexpr uint32_t backgroundbyte = headerbytes + offsetof(frontend::gamesetup::trackblock, background);
constexpr uint32_t terrainlayer = headerbytes + offsetof(frontend::gamesetup::trackblock, terrain);

// The offsets and the raw copies below depend on the structs matching the file byte for byte.
// Padding or an added field stops the build here instead of shifting every later byte.
static_assert(sizeof(gamesetup) == headerbytes);
static_assert(sizeof(frontend::gamesetup::trackblock) == trackbytes);

using frontend::gamesetup::gridsize;
constexpr uint8_t lastopponent = 6;
constexpr uint8_t lastbackground = 4;
constexpr uint8_t lastterrain = 18;
constexpr uint8_t lastslopeform = 197;
constexpr uint8_t lasttilecode = 215;
using piecetable::fillerbelow;
using piecetable::fillerdiagonal;
using piecetable::fillerright;
using piecetable::firstslopecode;

bool tilecodeknown(uint8_t code) {
  if (code >= fillerdiagonal) return true;
  return code <= lasttilecode && (code < firstslopecode || code > lastslopeform);
}

// The tile layer stores grid row 29 first, so element i is column i mod 30 of
// grid row 29 - i / 30; a filler's owner must lie inside the grid.
bool ownerinside(uint8_t code, int element) {
  // Element 0 is column 0 of row 29 and element 870 is column 0 of row 0, so firstrow means the
  // last 30 elements.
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
  // The indexes need no bounds test because checkreplay has already proven the image's length.
  for (int i = 0; i < gridsize * gridsize; ++i) {
    uint8_t code = image[headerbytes + i];
    if (!tilecodeknown(code)) return "REPLAY TRACK HAS AN UNKNOWN TILE CODE";
    if (!ownerinside(code, i)) return "REPLAY TRACK HAS A FILLER WITHOUT ITS PIECE";
    if (image[terrainlayer + i] > lastterrain) return "REPLAY TRACK HAS AN UNKNOWN TERRAIN CODE";
  }
  if (image[backgroundbyte] > lastbackground) return "REPLAY TRACK HAS AN UNKNOWN BACKGROUND";
  return nullptr;
}

// folder + "\\" + name + ".rpl"; no backslash after an empty folder or one
// that ends in ":" or "\\".
std::string replaypath(const char* folder, const char* name) {
  std::string path = folder ? folder : "";
  if (!path.empty() && path.back() != '\\' && path.back() != ':') path += '\\';
  return path + name + ".rpl";
}

// The whole file, read through a block of its own so that nothing of the
// current replay is touched before the file has passed its check.
std::vector<uint8_t> readimage(const std::string& path, uint32_t length) {
  pc::farptr scratch = engine::memory::reservebytes("replay", length);
  engine::files::loadfileat(path.c_str(), scratch, length);
  std::vector<uint8_t> image(length);
  // An empty file skips the copy and returns an empty vector, which checkreplay then refuses as
  // too short.
  if (length) pc::read(scratch, image.data(), length);
  engine::memory::freememory(scratch);
  return image;
}

}  // namespace

const char* checkreplay(std::span<const uint8_t> image) {
  // Has to come first, since every later test reads inside the header and track.
  if (image.size() < logoffset) return "REPLAY FILE TOO SHORT";
  uint16_t ticks = static_cast<uint16_t>(image[tickcountword] | (image[tickcountword + 1] << 8));
  if (ticks > maxticks) return "REPLAY FILE HAS MORE THAN 12000 TICKS";
  // Example: 600 ticks need exactly 2428 bytes. With the limit above, this also keeps the copy
  // within the input log.
  if (image.size() != logoffset + ticks) return "REPLAY FILE LENGTH DOES NOT MATCH ITS TICK COUNT";
  uint8_t rate = image[ratebyte];
  if (rate != 10 && rate != 20) return "REPLAY FILE TICK RATE IS NOT 10 OR 20";
  if (image[opponentbyte] > lastopponent) return "REPLAY FILE NAMES AN UNKNOWN OPPONENT";
  return checktrack(image);
}

pc::farptr replayheader() { return racetimer::inputlog() - static_cast<int32_t>(logoffset); }

int16_t loadreplay(const char* folder, const char* name) {
  std::string path = replaypath(folder, name);
  uint32_t length = engine::files::filebytes(path.c_str(), false);
  // Tested before reading, so an oversized file never gets a scratch block.
  self.refusal = length > maxfilebytes ? "REPLAY FILE TOO LONG" : nullptr;
  if (self.refusal) return 1;
  std::vector<uint8_t> image = readimage(path, length);
  self.refusal = checkreplay(image);
  if (self.refusal) return 1;
  pc::write(replayheader(), image.data(), length);
  // Runs after the block is written, so the setup and the stored header hold the same bytes.
  pc::read(replayheader(), &frontend::gamesetup::currentsetup(), headerbytes);
  return 0;
}

const char* replayrefusal() { return self.refusal; }

uint16_t savereplay(const char* path) {
  const frontend::gamesetup::gamesetup& setup = frontend::gamesetup::currentsetup();
  // Only the header is refreshed; track and inputs are written as they already stand in the block.
  pc::write(replayheader(), &setup, headerbytes);
  return engine::files::savefile(path, replayheader(), logoffset + setup.tickcount);
}

}  // namespace race::replayfile
