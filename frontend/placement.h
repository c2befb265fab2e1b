// How the built-in editor puts a code on the track, with the fillers of the
// larger pieces, and the check after every placement that clears what may
// not stand where it stands: a filler without its owner, a piece without
// room for its fillers, a piece on water, a slope or a corner slope that it
// cannot lie on.
#pragma once

#include <cstdint>

#include "frontend/gamesetup.h"

namespace frontend::placement {

using gamesetup::trackblock;

// Results of checkplacement (they follow the path analysis's 0 to 11).
constexpr uint16_t nofault = 0;
constexpr uint16_t notonwater = 12;    // only bridges and the like stand on water
constexpr uint16_t noslopeform = 13;   // the piece has no form for this slope
constexpr uint16_t notoncorner = 14;   // nothing stands on a corner slope

// Puts the selected code at grid row r, column c: into the terrain layer,
// or into the tile layer with the fillers it needs. A piece whose fillers
// would leave the grid is not placed (false). A second placement on the
// cell placed last puts back the code that stood there, which becomes the
// selection; the placed code is remembered instead. The terrain layer and
// the tile layer each put back only their own codes.
bool placecode(trackblock& track, int row, int column, uint8_t& selected, bool terrain);
// A new or loaded track, or a new code chosen: nothing to put back.
void forgetlastplaced();

// The consistency pass alone: every larger piece keeps its fillers or is
// cleared, every filler without its owner is cleared.
void checkmulticell(trackblock& track);
// The whole check: the consistency pass, then every piece against the
// terrain under each of its cells, then the consistency pass again when
// anything was cleared. Returns the last fault met in scan order, or 0.
uint16_t checkplacement(trackblock& track);

// The multi-cell bits of a tile code (0 for fillers and codes outside the
// piece table): tworows, twocolumns.
uint8_t cellsof(uint8_t code);

}  // namespace frontend::placement
