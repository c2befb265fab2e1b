#include "frontend/placement.h"

#include <array>

#include "platform/modulestate.h"
#include "race/piecetable.h"

namespace frontend::placement {
namespace {

namespace pt = race::piecetable;
using gamesetup::gridsize;
constexpr int last = gridsize - 1;

struct placementstate {
  int row = -1, column = -1;  // the cell placed last
  bool terrain = false;       // on the terrain layer
  uint8_t previous = 0;       // the code that stood there
};
pc::modulestate<placementstate> self;

uint8_t& tile(trackblock& t, int r, int c) { return t.tiles[gamesetup::tileindex(r, c)]; }
uint8_t terrain(const trackblock& t, int r, int c) { return t.terrain[gamesetup::terrainindex(r, c)]; }
bool filler(uint8_t code) { return code >= pt::fillerdiagonal; }

// Where the fillers of a piece at (r, c) stand.
struct fillerplace {
  int dr, dc;
  uint8_t code;
};
constexpr fillerplace right{0, 1, pt::fillerright};
constexpr fillerplace below{1, 0, pt::fillerbelow};
constexpr fillerplace diagonal{1, 1, pt::fillerdiagonal};

// The places a piece of these bits needs besides its own cell.
int fillersof(uint8_t bits, fillerplace (&out)[3]) {
  int n = 0;
  if (bits & pt::twocolumns) out[n++] = right;
  if (bits & pt::tworows) out[n++] = below;
  if ((bits & pt::tworows) && (bits & pt::twocolumns)) out[n++] = diagonal;
  return n;
}

bool fits(uint8_t bits, int r, int c) {
  return !((bits & pt::tworows) && r >= last) && !((bits & pt::twocolumns) && c >= last);
}

// The code of the piece a cell belongs to: its own, or its owner's.
uint8_t ownerof(trackblock& t, int r, int c) {
  const uint8_t code = tile(t, r, c);
  if (code == pt::fillerright) return c > 0 ? tile(t, r, c - 1) : 0;
  if (code == pt::fillerbelow) return r > 0 ? tile(t, r - 1, c) : 0;
  if (code == pt::fillerdiagonal) return r > 0 && c > 0 ? tile(t, r - 1, c - 1) : 0;
  return code;
}

bool standsonwater(uint8_t owner) {
  return owner == 34 || owner == 35 || (owner >= 103 && owner <= 108) || (owner >= 171 && owner <= 174);
}

// The fault of a piece on the terrain of one of its cells, 0 when it may stand.
uint16_t terrainfault(uint8_t owner, uint8_t ground) {
  if (ground == 0 || ground == 6) return nofault;
  if (ground <= 5) return standsonwater(owner) ? nofault : notonwater;
  if (ground <= 10) return pt::slopeelement(ground, owner) != 0 ? nofault : noslopeform;
  return notoncorner;
}

}  // namespace

uint8_t cellsof(uint8_t code) {
  if (filler(code) || code >= pt::piececount) return 0;
  return pt::piece(code).cells & (pt::tworows | pt::twocolumns);
}

bool placecode(trackblock& track, int row, int column, uint8_t& selected, bool onterrain) {
  // Only the same layer: a terrain code put back into the tile layer would
  // stand there as a piece.
  const bool again = row == self.row && column == self.column && onterrain == self.terrain;
  if (onterrain) {
    uint8_t& cell = track.terrain[gamesetup::terrainindex(row, column)];
    if (again) std::swap(selected, self.previous);
    else self.previous = cell;
    cell = selected;
  } else {
    if (!fits(cellsof(selected), row, column)) return false;
    uint8_t& cell = tile(track, row, column);
    if (again) std::swap(selected, self.previous);
    else self.previous = filler(cell) ? 0 : cell;
    cell = selected;
    // A code put back stood here before; should it lack room for its
    // fillers, the check clears it.
    fillerplace places[3];
    const int n = fits(cellsof(selected), row, column) ? fillersof(cellsof(selected), places) : 0;
    for (int i = 0; i < n; ++i) tile(track, row + places[i].dr, column + places[i].dc) = places[i].code;
  }
  self.row = row;
  self.column = column;
  self.terrain = onterrain;
  return true;
}

void forgetlastplaced() { self = placementstate{}; }

void checkmulticell(trackblock& track) {
  std::array<bool, gamesetup::cells> claimed{};
  auto isclaimed = [&](int r, int c) { return claimed[gamesetup::terrainindex(r, c)]; };
  for (int r = 0; r < gridsize; ++r) {
    for (int c = 0; c < gridsize; ++c) {
      uint8_t& code = tile(track, r, c);
      if (filler(code)) {
        if (!isclaimed(r, c)) code = 0;
        continue;
      }
      const uint8_t bits = cellsof(code);
      if (bits == 0) continue;
      fillerplace places[3];
      const int n = fillersof(bits, places);
      bool whole = fits(bits, r, c);
      for (int i = 0; whole && i < n; ++i) {
        const int fr = r + places[i].dr, fc = c + places[i].dc;
        whole = !isclaimed(fr, fc) && tile(track, fr, fc) == places[i].code;
      }
      if (!whole) {
        code = 0;
        continue;
      }
      for (int i = 0; i < n; ++i) claimed[gamesetup::terrainindex(r + places[i].dr, c + places[i].dc)] = true;
    }
  }
}

uint16_t checkplacement(trackblock& track) {
  checkmulticell(track);
  uint16_t noted = nofault;
  for (int r = 0; r < gridsize; ++r) {
    for (int c = 0; c < gridsize; ++c) {
      if (tile(track, r, c) == 0) continue;
      const uint16_t fault = terrainfault(ownerof(track, r, c), terrain(track, r, c));
      if (fault == nofault) continue;
      tile(track, r, c) = 0;
      noted = fault;
    }
  }
  if (noted != nofault) checkmulticell(track);
  return noted;
}

}  // namespace frontend::placement
