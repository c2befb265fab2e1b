/*
 * Lists the cells a view has to draw around a position, from far to near, for one of eight heading
 * octants. The relative lists are built once on first use; gather adds the position, skips cells
 * off the grid or too distant for the detail, and reads the others' pieces and terrain. A piece
 * that spans several cells is kept at its nearest listed cell, and the farther ones are marked
 * covered.
 */
#include "race/tilelist.h"

#include <array>

#include "race/ground.h"
#include "race/piecetable.h"

namespace race::tilelist {
namespace {

namespace pt = race::piecetable;

constexpr int grid = 30;
constexpr uint8_t sceneryclass = 64;
constexpr uint8_t firstslopeterrain = 7, lastslopeterrain = 10;

using octantlist = std::array<listentry, entries>;

// f ahead and a to the side, turned into the octant's (dx, drow).
listentry place(int octant, int a, int f, uint8_t distance) {
  // Each row holds the factors of a and f for dx, then for drow. With a = 2 and f = 4, octant 0
  // gives (2, -4) and octant 2 gives (4, 2).
  static constexpr int turns[octants][4] = {{1, 0, 0, -1}, {0, 1, -1, 0}, {0, 1, 1, 0}, {1, 0, 0, 1},
                                            {-1, 0, 0, 1}, {0, -1, 1, 0}, {0, -1, -1, 0}, {-1, 0, 0, -1}};
  const int* t = turns[octant];
  return {static_cast<int8_t>(t[0] * a + t[1] * f), static_cast<int8_t>(t[2] * a + t[3] * f), distance};
}

std::array<octantlist, octants> buildlists() {
  std::array<octantlist, octants> lists{};
  for (int o = 0; o < octants; ++o) {
    int n = 0;
    // Four rows of five cells and three beside the viewer make 23 entries. The viewer's own cell
    // comes last, as the nearest, and gather relies on this order.
    for (int f = 4; f >= 1; --f)
      for (int a = 2; a >= -2; --a) {
        uint8_t d = f == 4 ? 2 : f == 3 ? 1 : (f == 2 && (a == 2 || a == -2)) ? 1 : 0;
        // In octant 3 this corner, at (2, 2), gets distance 0 and so is kept at every detail.
        if (o == 3 && a == 2 && f == 2) d = 0;
        lists[o][n++] = place(o, a, f, d);
      }
    lists[o][n++] = place(o, 1, 0, 0);
    lists[o][n++] = place(o, -1, 0, 0);
    lists[o][n++] = place(o, 0, 0, 0);
  }
  return lists;
}

const std::array<octantlist, octants>& lists() {
  static const std::array<octantlist, octants> built = buildlists();
  return built;
}

bool ongrid(int c, int r) { return c >= 0 && c < grid && r >= 0 && r < grid; }

// The cell's piece and terrain as the view draws them.
void readcell(cell& e, uint8_t detail, int playercolumn, int playerrow) {
  uint8_t tile = ground::tileat(e.column, e.row);
  // A filler cell takes the place and tile of the piece's owner, so the terrain below is read at
  // the owner's cell.
  if (tile >= pt::fillerdiagonal) {
    ground::ownercell owner;
    if (!ground::resolvefiller(e.column, e.row, owner)) {
      tile = 0;
    } else {
      e.column = owner.column, e.row = owner.row;
      tile = owner.tile;
    }
  }
  uint8_t terrain = ground::terrainat(e.column, e.row);
  if (tile != 0 && terrain >= firstslopeterrain && terrain <= lastslopeterrain) {
    tile = pt::slopeelement(terrain, tile);
    terrain = 0;
  }
  // Codes of the race's own objects and run-time forms never stand in a cell.
  if (tile >= pt::piececount) tile = 0;
  // From detail 1 on, scenery is left out except at the player's own cell. The test uses the
  // column and row after a move to the owner.
  if (tile != 0 && detail >= 1 && pt::piece(tile).geometry >= sceneryclass && pt::piece(tile).geometry != pt::noclass &&
      !(e.column == playercolumn && e.row == playerrow))
    tile = 0;
  e.tile = tile;
  e.terrain = terrain;
  e.cells = tile ? pt::piece(tile).cells : 0;
}

}  // namespace

const listentry& entry(int octant, int index) { return lists()[octant & 7][index]; }

bool cell::contains(int c, int r) const {
  const int dc = c - column, dr = r - row;
  return (dc == 0 || (dc == 1 && (cells & pt::twocolumns))) && (dr == 0 || (dr == 1 && (cells & pt::tworows)));
}

uint8_t highestclass(uint8_t detail) { return detail <= 1 ? 2 : detail == 2 ? 1 : 0; }

void gather(int column, int row, int16_t heading, uint8_t detail, int playercolumn, int playerrow,
            cell out[entries]) {
  // The mask also brings negative headings into range: -1 becomes 1023, octant 7, and 300 falls in
  // octant 2.
  const int octant = (heading & 1023) / 128;
  const uint8_t highest = highestclass(detail);
  for (int i = 0; i < entries; ++i) {
    const listentry& l = entry(octant, i);
    const int c = column + l.dx, r = row + l.drow;
    out[i] = {drawn, c, r, c, r, 0, 0, l.distance, 0};
    if (!ongrid(out[i].column, out[i].row) || l.distance > highest) out[i].mark = skipped;
  }
  // Nearest first, so the nearest cell claims a piece. If a piece covers columns 5 and 6 and
  // column 6 is nearer, that entry moves to column 5 and the farther entry listed there is
  // covered. The list position is compared, as it does not move.
  for (int i = entries - 1; i >= 0; --i) {
    cell& e = out[i];
    if (e.mark != drawn) continue;
    readcell(e, detail, playercolumn, playerrow);
    if (e.cells == 0) continue;
    for (int j = i - 1; j >= 0; --j) {
      cell& farther = out[j];
      if (farther.mark == drawn && e.contains(farther.listcolumn, farther.listrow)) farther.mark = covered;
    }
  }
}

}  // namespace race::tilelist
