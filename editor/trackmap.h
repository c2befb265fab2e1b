// The track being edited: 30 x 30 cells of a tile code and a terrain code,
// the background and the trailing byte, and the operations that change it
// from the mouse. Every operation redraws the cells it touches.
#pragma once

#include <cstdint>

namespace quarvel::trackmap {

constexpr int mapsize = 30;
// A piece two cells wide or high keeps its code in its top-left cell and
// these in the others.
constexpr uint8_t fillerdiagonal = 253, fillerbelow = 254, fillerright = 255;
constexpr uint8_t firstinvalidcode = 182, lastinvalidcode = 252;
constexpr uint8_t lastterraincode = 18;
constexpr uint8_t defaultbackground = 4, defaulttrailing = 150;

// Cells are [column][row], both 1 to 30 (index 0 unused): column 1 is at the
// left of the screen, row 1 at the top.
struct trackmap {
  uint8_t tiles[mapsize + 1][mapsize + 1]{};
  uint8_t terrain[mapsize + 1][mapsize + 1]{};
  uint8_t background = defaultbackground;
  uint8_t trailing = defaulttrailing;
};

trackmap& map();
// Every cell empty flat ground, background 4, trailing byte 150.
void newmap();

struct cell {
  int column, row;
};
// The cell that holds the code of the piece covering a cell: a filler's
// owner, clamped to the map, or the cell itself.
cell owner(int column, int row);

void placetile(int column, int row, uint8_t code);
void erasetile(int column, int row);
void picktile(int column, int row);
// Chooses the follow-up tile after the last placement (a straight after a
// start line, the way on after a corner), once per placement.
void autoselect();

// The terrain tools at grid vertex (vx, vy), 0 to 30: the corner shared by
// up to four cells.
void raiseterrain(int vx, int vy);
void lowerterrain(int vx, int vy);
void addwater(int vx, int vy);
void removewater(int vx, int vy);

}  // namespace quarvel::trackmap
