// The cells the race view draws: for each eighth of the compass a fixed list
// of the 23 cells around and ahead of the camera, from far to near, each
// with a distance class; gathered per frame into the pieces to draw, a big
// piece once at its nearest cell.
#pragma once

#include <cstdint>

namespace race::tilelist {

constexpr int entries = 23;
constexpr int octants = 8;

struct listentry {
  int8_t dx, drow;  // from the camera's cell
  uint8_t distance; // class 0 (near) .. 2 (far)
};
const listentry& entry(int octant, int index);  // index 0 farthest .. 22 nearest

// Marks of a gathered entry.
constexpr uint8_t drawn = 0, covered = 1, skipped = 2;

struct cell {
  uint8_t mark;
  int listcolumn, listrow;  // the list's own cell
  int column, row;   // the owner's cell for a filler
  uint8_t tile;      // the piece (its slope form on a slope), 0 none
  uint8_t terrain;   // 0 when dropped
  uint8_t distance;
  uint8_t cells;     // the piece's multi-cell bits
  bool contains(int c, int r) const;
};

// The highest distance class a detail level draws.
uint8_t highestclass(uint8_t detail);

// The cells for a camera in cell (column, row) looking along `heading`, at
// a detail level; scenery objects only in the player's cell above detail 0.
void gather(int column, int row, int16_t heading, uint8_t detail, int playercolumn, int playerrow,
            cell out[entries]);

}  // namespace race::tilelist
