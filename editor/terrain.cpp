// The terrain tools: hills are built by raising and lowering the corners of
// cells, water by flooding and draining them. A terrain code names the set
// of raised corners (or the water corner) of its cell.
#include <array>

#include "editor/gfx/screen.h"
#include "editor/render.h"
#include "editor/trackmap.h"

namespace quarvel::trackmap {

namespace {

enum corner : uint8_t { upperleft = 1, upperright = 2, lowerleft = 4, lowerright = 8 };
constexpr uint8_t allcorners = 15;
constexpr uint8_t plateau = 6, water = 1;

// Raised corners of codes 0 to 18; water and shores raise none.
constexpr std::array<uint8_t, lastterraincode + 1> raisedcorners = {
    0, 0, 0, 0, 0, 0, allcorners,
    upperleft | upperright, upperleft | lowerleft, lowerleft | lowerright, upperright | lowerright,
    upperleft, lowerleft, lowerright, upperright,
    upperleft | upperright | lowerleft, upperleft | lowerleft | lowerright,
    upperright | lowerleft | lowerright, upperleft | upperright | lowerright};

bool opposite(uint8_t corners) {
  return corners == (upperleft | lowerright) || corners == (upperright | lowerleft);
}

uint8_t codeof(uint8_t corners) {
  if (corners == allcorners) return plateau;
  for (uint8_t code = 7; code <= lastterraincode; ++code)
    if (raisedcorners[code] == corners) return code;
  return 0;
}

// The shore code with water in one corner.
uint8_t shore(uint8_t corner) {
  switch (corner) {
    case lowerleft: return 2;
    case lowerright: return 3;
    case upperright: return 4;
    default: return 5;
  }
}
uint8_t oppositecorner(uint8_t corner) {
  switch (corner) {
    case upperleft: return lowerright;
    case lowerright: return upperleft;
    case upperright: return lowerleft;
    default: return upperright;
  }
}
bool isshore(uint8_t code) { return code >= 2 && code <= 5; }

// The four cells around a vertex, in the order the tools visit them, with
// the corner the vertex is for each, and the two other vertices of that
// cell that a cascade raises (first pair) or lowers (second pair).
struct neighbour {
  int dx, dy;
  uint8_t corner;
  int raise[2][2];
  int lower[2][2];
};
constexpr neighbour neighbours[] = {
    {1, 1, upperleft, {{1, 0}, {0, 1}}, {{1, 0}, {0, 1}}},
    {0, 0, lowerright, {{-1, 0}, {0, -1}}, {{0, -1}, {-1, 0}}},
    {0, 1, upperright, {{-1, 0}, {0, 1}}, {{-1, 0}, {0, 1}}},
    {1, 0, lowerleft, {{0, -1}, {1, 0}}, {{1, 0}, {0, -1}}},
};

bool onmap(int column, int row) { return column >= 1 && row >= 1 && column <= mapsize && row <= mapsize; }

// Runs `step` on each cell around the vertex inside one screen lock.
template <typename step>
void eachcell(int vx, int vy, step&& run) {
  gfx::lockscreen();
  for (const neighbour& n : neighbours) {
    int column = vx + n.dx, row = vy + n.dy;
    if (onmap(column, row)) run(n, map().terrain[column][row], column, row);
  }
  gfx::unlockscreen();
}

}  // namespace

void raiseterrain(int vx, int vy) {
  eachcell(vx, vy, [vx, vy](const neighbour& n, uint8_t& code, int column, int row) {
    if (code > lastterraincode || (raisedcorners[code] & n.corner)) return;
    uint8_t corners = raisedcorners[code] | n.corner;
    if (opposite(corners)) {
      // No code has two opposite corners up: the cell becomes a plateau and
      // its other two corners go up with it.
      code = plateau;
      raiseterrain(vx + n.raise[0][0], vy + n.raise[0][1]);
      raiseterrain(vx + n.raise[1][0], vy + n.raise[1][1]);
    } else {
      code = codeof(corners);
    }
    render::drawcell(column, row);
  });
}

void lowerterrain(int vx, int vy) {
  eachcell(vx, vy, [vx, vy](const neighbour& n, uint8_t& code, int column, int row) {
    if (code > lastterraincode || !(raisedcorners[code] & n.corner)) return;
    uint8_t corners = raisedcorners[code] & ~n.corner;
    if (opposite(corners)) {
      code = 0;
      lowerterrain(vx + n.lower[0][0], vy + n.lower[0][1]);
      lowerterrain(vx + n.lower[1][0], vy + n.lower[1][1]);
    } else {
      code = codeof(corners);
    }
    render::drawcell(column, row);
  });
}

void addwater(int vx, int vy) {
  eachcell(vx, vy, [](const neighbour& n, uint8_t& code, int column, int row) {
    if (code == 0) code = shore(n.corner);
    else if (isshore(code) && code != shore(n.corner)) code = water;
    render::drawcell(column, row);
  });
}

void removewater(int vx, int vy) {
  eachcell(vx, vy, [](const neighbour& n, uint8_t& code, int column, int row) {
    if (code == water) code = shore(oppositecorner(n.corner));
    else if (isshore(code) && code != shore(oppositecorner(n.corner))) code = 0;
    render::drawcell(column, row);
  });
}

}  // namespace quarvel::trackmap
