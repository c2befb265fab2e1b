// The track of the trakdata block for tests, benchmarks and fuzz targets, and
// pieces, tiles and terrain laid on it by column and path row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frontend/gamesetup.h"
#include "frontend/trakdata.h"
#include "platform/memory.h"
#include "race/piecetable.h"
#include "race/tables.h"

namespace testsupport {

// The trakdata block reserved and bound as the game does, its track cleared
// with background 4, the one the ground queries look at: the track.
inline pc::farptr reservetrack() {
  race::tables::reservetrakdata();
  pc::farptr track = race::tables::table(offsetof(frontend::trakdata::layout, tiles));
  pc::poke8(track + static_cast<int32_t>(offsetof(frontend::gamesetup::trackblock, background)), 4);
  return track;
}

inline void laytile(pc::farptr track, int column, int row, uint8_t code) {
  pc::poke8(track + frontend::gamesetup::tileindex(row, column), code);
}
inline void layterrain(pc::farptr track, int column, int row, uint8_t code) {
  constexpr int32_t terrainlayer = offsetof(frontend::gamesetup::trackblock, terrain);
  pc::poke8(track + (terrainlayer + frontend::gamesetup::terrainindex(row, column)), code);
}
// A piece with the fillers its multi-cell bits ask for.
inline void laypiece(pc::farptr track, int column, int row, uint8_t code) {
  namespace pt = race::piecetable;
  laytile(track, column, row, code);
  if (code >= pt::piececount) return;
  uint8_t cells = pt::piece(code).cells;
  if (cells & pt::tworows) laytile(track, column, row + 1, pt::fillerbelow);
  if (cells & pt::twocolumns) laytile(track, column + 1, row, pt::fillerright);
  if (cells == 3) laytile(track, column + 1, row + 1, pt::fillerdiagonal);
}

}  // namespace testsupport
