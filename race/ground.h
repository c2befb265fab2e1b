// The ground query: for a point in the world, the piece and terrain under it,
// its surface kind, the surface plane that carries it and a wall it may hit.
// The plane and wall records come from the "plan" and "wall" items of the
// race resource "game"; the track is the current trackblock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/fixmath.h"
#include "platform/memory.h"

namespace race::ground {

using engine::fixmath::matrix3;
using engine::fixmath::vector3;

#pragma pack(push, 1)
struct planrecord {
  int16_t roll, pitch;                  // angles
  int16_t originx, originy, originz;    // from the reference point and base height
  int16_t normalx, normaly, normalz;    // length 8192
  matrix3 orientation;
};
#pragma pack(pop)
static_assert(sizeof(planrecord) == 34);
static_assert(offsetof(planrecord, originx) == 4);
static_assert(offsetof(planrecord, normalx) == 10);
static_assert(offsetof(planrecord, orientation) == 16);

struct wallrecord {
  int16_t angle;
  int16_t originx, originz;  // from the reference point, for orientation 0
};
static_assert(sizeof(wallrecord) == 6);
static_assert(offsetof(wallrecord, originz) == 4);

// Plane indices 0..535 (4 x plane numbers 0..133), walls 0..189.
constexpr uint16_t planrecords = 536;
constexpr uint16_t wallrecords = 190;

// The track the queries look at: a trackblock (1802 bytes) in memory.
void settrack(pc::farptr trackblock);
pc::farptr trackblock();
// The "plan" and "wall" items; planrecords and wallrecords records each.
void setsurfaces(pc::farptr plans, pc::farptr walls);
// A plane record by index; an index outside the item reads as zeros.
planrecord planeat(int16_t index);
void readplane(int16_t index, planrecord& out);  // the same, in place
// Finds both items in the loaded "game" resource (a missing item is fatal).
void loadsurfaces(pc::farptr gameresource);

struct groundresult {
  uint8_t surface;       // 1 paved, 2 dirt, 3 icy, 4 off the road, 5 water
  int16_t planeindex;
  planrecord plane;
  int16_t wall;          // -1 none
  int16_t walltop, wallbottom;
  int16_t wallx, wallz;  // world units
  int16_t wallangle;
  int16_t baseheight;
  int16_t referencex, referencez;
  uint8_t upperlevel;    // 0: on or above an upper deck
  uint8_t tube;
};

// Both points in world units; the previous point (where the same wheel was
// before the step) selects the side from which a wall is met. The result is
// overwritten by the next query.
const groundresult& groundquery(const vector3& point, const vector3& previous);
const groundresult& lastquery();

namespace detail {
extern const groundresult& last;  // the result lastquery() gives, for the inline height
int16_t heightoverplane(int16_t planeindex, int16_t x, int16_t y, int16_t z);
}  // namespace detail

// Inline for the usual case, a flat plane (index below 4) of the last query.
inline int16_t heightabovesurface(int16_t planeindex, int16_t x, int16_t y, int16_t z) {
  const groundresult& g = detail::last;
  if (planeindex != g.planeindex || planeindex >= 4) return detail::heightoverplane(planeindex, x, y, z);
  return engine::fixmath::wrap16(y - (g.plane.originy + g.baseheight));
}

// The solid points of the piece at a cell (column, path row), world units.
int obstaclepoints(int column, int row, vector3 out[8]);

// Cell lookups shared with the path analysis: path row q runs along -z.
uint8_t tileat(int column, int row);
uint8_t terrainat(int column, int row);

// The owner of a filler cell: its cell and code; false when the filler has no
// multi-cell owner in the grid (a corrupt track).
struct ownercell {
  int column, row;
  uint8_t tile;
};
bool resolvefiller(int column, int row, ownercell& owner);

// Turns a point of a piece's (or lane's) frame into world directions.
void turnpoint(uint16_t orientation, int16_t& x, int16_t& z);

// The reference point of the piece whose owner cell is (column, row).
void referencepoint(int column, int row, uint8_t tile, int16_t& x, int16_t& z);

}  // namespace race::ground
