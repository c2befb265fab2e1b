/*
 * Answers what lies under a world point. groundquery finds the grid cell, resolves the piece and
 * terrain codes, lets the piece's class and then the terrain choose a plane, and leaves the rest
 * to finish, which copies the plane record and places the wall. Everything is written into one
 * result in the module state, and the height functions take their base height and reference point
 * from it, so a height belongs to the last query made. The track pointer has to be set before
 * cells are looked up, while null plane or wall pointers read as zero records.
 */
#include "race/ground.h"

#include <cstring>

#include "engine/fixmath.h"
#include "engine/resources.h"
#include "frontend/gamesetup.h"
#include "platform/modulestate.h"
#include "race/geometry.h"
#include "race/piecetable.h"
#include "race/simulation.h"

namespace race::ground {
namespace {

using engine::fixmath::cosine;
using engine::fixmath::fixmul;
using engine::fixmath::sine;
namespace pt = race::piecetable;

using frontend::gamesetup::gridsize;
using frontend::gamesetup::terrainindex;
using frontend::gamesetup::tileindex;
constexpr int terrainlayer = offsetof(frontend::gamesetup::trackblock, terrain);
constexpr int16_t plateauheight = 450;

// The result is part of the state and is handed out by reference: a caller that needs it beyond
// the next query must copy it.
struct groundstate {
  pc::farptr track;
  pc::farptr plans;
  pc::farptr walls;
  groundresult result;
};
pc::modulestate<groundstate> self;

using engine::fixmath::wrap16;
using geometry::abs16;

bool ingrid(int column, int row) { return column >= 0 && column < gridsize && row >= 0 && row < gridsize; }

// Turns a world offset into the piece's frame.
void intoframe(uint16_t orientation, int16_t& t, int16_t& r) {
  int16_t a = t, b = r;
  switch (orientation) {
    case 256: t = wrap16(-b), r = a; break;
    case 512: t = wrap16(-a), r = wrap16(-b); break;
    case 768: t = b, r = wrap16(-a); break;
    default: break;
  }
}

// Codes 7 to 18 form three groups of four, and the first of each group (7, 11, 15) takes the
// default 0, as does a code without a slope.
uint16_t terrainorientation(uint8_t terrain) {
  switch (terrain) {
    case 8: case 12: case 16: return 768;
    case 9: case 13: case 17: return 512;
    case 10: case 14: case 18: return 256;
    default: return 0;
  }
}

// From plane 1 on, each plane has four records in a row, one per orientation, in falling order of
// angle: plane 3 at orientation 256 is 4 * 3 + 3 = 15. Values below 1 pass unchanged, so plane 0
// stays index 0 whatever the orientation.
int16_t planeindexof(int16_t plane, uint16_t orientation) {
  if (plane < 1) return plane;
  int16_t k = orientation == 256 ? 3 : orientation == 512 ? 2 : orientation == 768 ? 1 : 0;
  return wrap16(4 * plane + k);
}

wallrecord wallat(int16_t index) {
  wallrecord w{};
  // An index outside the item, or no item at all, leaves the record zeroed.
  if (index >= 0 && index < wallrecords && !self.walls.isnull()) {
    pc::read(self.walls + index * static_cast<int32_t>(sizeof(wallrecord)), &w, sizeof w);
  }
  return w;
}

// The tile that the ground sees: fillers resolved, codes without a record
// (the run-time range the path analysis clears) taken as empty.
uint8_t piececode(int column, int row, int& ownercolumn, int& ownerrow) {
  ownercolumn = column;
  ownerrow = row;
  uint8_t b = tileat(column, row);
  // A filler that cannot be resolved counts as an empty cell. The owner outputs then still name
  // the cell itself, as they were set above.
  if (b >= pt::fillerdiagonal) {
    ownercell owner;
    if (!resolvefiller(column, row, owner)) return 0;
    ownercolumn = owner.column;
    ownerrow = owner.row;
    b = owner.tile;
  }
  return b < pt::piececount ? b : 0;
}

// Step 5: the piece's class test.
void testpiece(const vector3& point, const vector3& previous, uint8_t b, uint8_t terrain,
               geometry::classresult& test, uint16_t& orientation) {
  groundresult& g = self.result;
  int16_t t = wrap16(point.x - g.referencex), r = wrap16(point.z - g.referencez);
  // On terrain 7 to 10 the slope element replaces the piece before its record is read. The
  // reference point was already set from the code before this change.
  if (terrain >= 7 && terrain <= 10) b = pt::slopeelement(terrain, b);
  const pt::piecerecord& p = pt::piece(b);
  const uint8_t surface = p.surface == pt::nosurface ? 1 : static_cast<uint8_t>(p.surface + 1);
  // Passed back to the caller because finish turns the plane index and the wall by it, unless
  // slopeterrain replaces it first.
  orientation = p.orientation;
  intoframe(orientation, t, r);
  // Geometries 0 and 1 need neither the previous point nor heights, so they skip the full class
  // input.
  if (p.geometry <= 1) {
    const bool startline = p.geometry == 0;
    geometry::roadclass(startline, t, r, surface, startline && simulation::state().clock == 0, test);
    return;
  }
  // The previous point is measured from the same reference point and turned the same way, even if
  // it lay in another cell; otherwise the two could not be compared.
  int16_t u = wrap16(previous.x - g.referencex), v = wrap16(previous.z - g.referencez);
  intoframe(orientation, u, v);
  // Heights are relative to the base height, which is still 0 or 450 here. The small lift that
  // finish adds comes later and is not part of them.
  const geometry::classinput in{t,        r, u, v, abs16(t), abs16(r), wrap16(point.y - g.baseheight),
                                wrap16(previous.y - g.baseheight), surface, simulation::state().clock == 0};
  // A copy of its own, so that the query keeps `test` in registers elsewhere.
  geometry::classresult out = test;
  geometry::runclass(p.geometry, in, out);
  test = out;
}

void slopeterrain(const vector3& point, int column, int row, uint8_t terrain, geometry::classresult& test,
                  uint16_t& orientation) {
  groundresult& g = self.result;
  // Measured from the centre of this cell, not from the result's reference point, which for a
  // piece of several cells lies on a cell border.
  int16_t t = wrap16(point.x - (1024 * column + 512));
  int16_t r = wrap16(point.z - (1024 * (29 - row) + 512));
  orientation = terrainorientation(terrain);
  intoframe(orientation, t, r);
  // Signed distance from the cell's diagonal, about (t - r) * 0.707: t = 100, r = -100 gives about
  // 141. The sign tells which half of the cell the point is in.
  int16_t side = wrap16(fixmul(sine(-128), r) + fixmul(cosine(-128), t));
  if (terrain <= 10) {
    // Only a piece that left plane 0 gets the slope's plane; one that chose its own keeps it.
    if (test.plane == 0) test.plane = 3;
  } else if (terrain <= 14) {
    if (side < 0) test.plane = 4;
  } else if (side < 1) {
    // This half is level ground at plateau height: only the base rises, and the plane stays as the
    // piece left it.
    g.baseheight = plateauheight;
  } else {
    test.plane = 5;
  }
}

// Inline: every query copies its plane.
inline void copyplane(int16_t index, planrecord& p) {
  // This check also serves finish and readplane: a bad index or a missing item gives a zero
  // record, not stray memory.
  if (index < 0 || index >= planrecords || self.plans.isnull()) {
    p = {};
    return;
  }
  // Linear address of the record, wrapped at the memory size. Records are 34 bytes, so index 2
  // starts 68 bytes into the item.
  const uint32_t start = (pc::linear(self.plans) + index * uint32_t{sizeof(planrecord)}) & (pc::memorysize - 1);
  // Read in place (a checked read costs about 2% of a tick); only a
  // record that would run past 1 MiB goes through the checked view, which refuses it.
  const uint8_t* from = start <= pc::memorysize - sizeof p ? pc::memorybase() + start : pc::at(pc::tofar(start), sizeof p);
  std::memcpy(&p, from, sizeof p);
}

void finish(const vector3& point, const geometry::classresult& test, uint16_t orientation) {
  groundresult& g = self.result;
  g.surface = test.surface;
  g.planeindex = planeindexof(test.plane, orientation);
  copyplane(g.planeindex, g.plane);
  g.upperlevel = test.upper;
  g.tube = test.tube;
  g.walltop = test.top;
  g.wallbottom = test.bottom;
  // Every surface but off the road is lifted by 2. Off the road the lift is 0 or 1 in a chequered
  // pattern of 256-unit squares: x = 300, z = 100 gives 1 ^ 0 = 1, while x = 300, z = 300 gives 0.
  if (g.surface != geometry::offroad) g.baseheight = wrap16(g.baseheight + 2);
  else g.baseheight = wrap16(g.baseheight + (((point.x >> 8) ^ (point.z >> 8)) & 1));
  g.wall = test.wall;
  // Without a wall the angle and position keep the zeros set at the start of the query.
  if (test.wall == geometry::nowall) return;
  wallrecord w = wallat(test.wall);
  // A flipped wall is turned by half a circle (512), and the mask keeps the angle in 0..1023:
  // orientation 256, flipped, with a record angle of 100 gives 668.
  g.wallangle = wrap16((orientation + 256 * (test.flipped ? 2 : 0) - w.angle) & 1023);
  int16_t x = w.originx, z = w.originz;
  turnpoint(orientation, x, z);
  g.wallx = wrap16(x + g.referencex);
  g.wallz = wrap16(z + g.referencez);
}

// Terrain 1 is water throughout; 2 to 5 are split by a diagonal through the reference point. For
// terrain 2 the angle is 128, so the point is in water where its x and z offsets add up to less
// than zero.
bool inwater(const vector3& point, uint8_t terrain) {
  if (terrain == 1) return true;
  if (terrain < 2 || terrain > 5) return false;
  static constexpr int16_t r0[4] = {128, -640, -384, -128};
  const groundresult& g = self.result;
  int16_t a = r0[terrain - 2];
  return wrap16(fixmul(cosine(a), wrap16(point.x - g.referencex)) + fixmul(sine(a), wrap16(point.z - g.referencez))) < 0;
}

}  // namespace

planrecord planeat(int16_t index) {
  planrecord p;
  readplane(index, p);
  return p;
}

void readplane(int16_t index, planrecord& p) { copyplane(index, p); }

void turnpoint(uint16_t orientation, int16_t& x, int16_t& z) {
  int16_t a = x, b = z;
  switch (orientation) {
    case 256: x = b, z = wrap16(-a); break;
    case 512: x = wrap16(-a), z = wrap16(-b); break;
    case 768: x = wrap16(-b), z = a; break;
    default: break;
  }
}

// Only the pointer is kept, so changes made to the block later are seen by the next lookup.
void settrack(pc::farptr trackblock) { self.track = trackblock; }
pc::farptr trackblock() { return self.track; }

void setsurfaces(pc::farptr plans, pc::farptr walls) {
  self.plans = plans;
  self.walls = walls;
}

void loadsurfaces(pc::farptr gameresource) {
  setsurfaces(engine::resources::locateshape(gameresource, "plan"), engine::resources::locateshape(gameresource, "wall"));
}

// There is no range check here or in terrainat: callers must make sure that the cell is in the
// grid.
uint8_t tileat(int column, int row) { return pc::peek8(self.track + tileindex(row, column)); }

uint8_t terrainat(int column, int row) { return pc::peek8(self.track + (terrainlayer + terrainindex(row, column))); }

// On false the owner's column and row may already have moved and its tile may be unset, so they
// must not be used.
bool resolvefiller(int column, int row, ownercell& owner) {
  uint8_t filler = tileat(column, row);
  uint8_t needs = 0;
  owner.column = column;
  owner.row = row;
  // A diagonal filler at (5, 8) points to the owner (4, 7), which must span two rows and two
  // columns.
  if (filler == pt::fillerdiagonal) --owner.column, --owner.row, needs = pt::tworows | pt::twocolumns;
  else if (filler == pt::fillerbelow) --owner.row, needs = pt::tworows;
  else if (filler == pt::fillerright) --owner.column, needs = pt::twocolumns;
  else return false;
  // Has to come before the lookup: a filler in column 0 or row 0 would lead to -1.
  if (!ingrid(owner.column, owner.row)) return false;
  owner.tile = tileat(owner.column, owner.row);
  if (owner.tile >= pt::piececount) return false;
  return (pt::piece(owner.tile).cells & needs) == needs;
}

// A double-width or double-height piece is referred to the border between its two cells, a single
// one to the cell centre. For column 3, row 10 that is (3584, 19968) for a single cell and (4096,
// 19456) for two by two.
void referencepoint(int column, int row, uint8_t tile, int16_t& x, int16_t& z) {
  uint8_t cells = tile < pt::piececount ? pt::piece(tile).cells : 0;
  x = wrap16(cells & pt::twocolumns ? 1024 * (column + 1) : 1024 * column + 512);
  z = wrap16(cells & pt::tworows ? 1024 * (29 - row) : 1024 * (29 - row) + 512);
}

const groundresult& groundquery(const vector3& point, const vector3& previous) {
  groundresult& g = self.result;
  // The reset matters for points outside the grid too: they skip the cell work, but finish still
  // fills the result from the defaults.
  g = groundresult{};
  g.wall = geometry::nowall;
  geometry::classresult test;
  uint16_t orientation = 0;
  int column = point.x >> 10;
  // Rows run against z: z = 5000 is 4 cells up, hence row 25.
  int row = 29 - (point.z >> 10);
  if (ingrid(column, row)) {
    g.referencex = wrap16(1024 * column + 512);
    g.referencez = wrap16(1024 * (29 - row) + 512);
    uint8_t terrain = terrainat(column, row);
    if (terrain > 18) terrain = 0;
    // Must run while the reference point is still the cell centre, since a larger piece moves it
    // below.
    if (inwater(point, terrain)) test.surface = geometry::water;
    // Set before testpiece, which measures heights from this base.
    if (terrain == 6) g.baseheight = plateauheight;
    int ownercolumn, ownerrow;
    uint8_t b = piececode(column, row, ownercolumn, ownerrow);
    if (b != 0) {
      referencepoint(ownercolumn, ownerrow, b, g.referencex, g.referencez);
      testpiece(point, previous, b, terrain, test, orientation);
    }
    // Comes after the piece because it looks at the plane the piece chose and then overrides the
    // orientation.
    if (terrain >= 7) slopeterrain(point, column, row, terrain, test, orientation);
  }
  finish(point, test, orientation);
  return g;
}

const groundresult& lastquery() { return self.result; }

namespace {

// The height of (x, y, z) over plane p, which lies at the base height about
// the reference point of the last query.
int16_t heightover(const planrecord& p, int16_t planeindex, int16_t x, int16_t y, int16_t z) {
  const groundresult& g = self.result;
  int16_t dy = wrap16(y - (p.originy + g.baseheight));
  // Flat planes need no normal; the height is the plain difference.
  if (planeindex < 4) return dy;
  // Products and sum wrap in 32 bits.
  auto product = [](int16_t a, int16_t b) { return static_cast<uint32_t>(int32_t{a} * int32_t{b}); };
  // Dot product with a normal of length 8192, scaled back below: for an upright normal and dy = 50
  // it is 409600 / 8192 = 50.
  int32_t sum = static_cast<int32_t>(product(p.normalx, wrap16(x - p.originx - g.referencex)) + product(p.normaly, dy) +
                                     product(p.normalz, wrap16(z - p.originz - g.referencez)));
  return wrap16(sum / 8192);
}

}  // namespace

namespace detail {

const groundresult& last = self.result;

int16_t heightoverplane(int16_t planeindex, int16_t x, int16_t y, int16_t z) {
  // The last query's plane is already at hand. Any other plane is read anew, yet still placed at
  // the last query's base height and reference point.
  if (planeindex == self.result.planeindex) return heightover(self.result.plane, planeindex, x, y, z);
  planrecord other;
  readplane(planeindex, other);
  return heightover(other, planeindex, x, y, z);
}

}  // namespace detail

// Returns how many entries of out were written; the rest stay untouched. A filler cell gives the
// points of its whole piece, placed from the owner cell.
int obstaclepoints(int column, int row, vector3 out[8]) {
  if (!ingrid(column, row)) return 0;
  int ownercolumn, ownerrow;
  uint8_t b = piececode(column, row, ownercolumn, ownerrow);
  if (b == 0) return 0;
  struct xz {
    int16_t x, z;
  };
  static constexpr xz single[] = {{0, 0}};
  static constexpr xz elevated[] = {{-120, -281}, {-120, -231}, {-120, 281}, {-120, 231},
                                    {120, -281},  {120, -231},  {120, 281},  {120, 231}};
  static constexpr xz corkscrew[] = {{-60, -512}, {60, 512}};
  static constexpr xz leftclimb[] = {{-392, 0}, {-632, 0}};
  static constexpr xz rightclimb[] = {{392, 0}, {632, 0}};
  static constexpr xz barriers[] = {{23, -255}, {97, -255}, {-97, 255}, {-23, 255}};
  const pt::piecerecord& p = pt::piece(b);
  const xz* points = nullptr;
  int count = 0;
  switch (p.geometry) {
    case 11: case 71: case 72: case 73: case 74: points = single, count = 1; break;
    case 18: points = elevated, count = 8; break;
    case 35: points = corkscrew, count = 2; break;
    case 32: points = leftclimb, count = 2; break;
    case 33: points = rightclimb, count = 2; break;
    case 34: points = barriers, count = 4; break;
    default: return 0;
  }
  int16_t rx, rz;
  referencepoint(ownercolumn, ownerrow, b, rx, rz);
  // The height follows the terrain of the cell asked for, not of the owner cell.
  int16_t y = terrainat(column, row) == 6 ? plateauheight : 0;
  for (int i = 0; i < count; ++i) {
    int16_t x = points[i].x, z = points[i].z;
    // The tables hold offsets for orientation 0: at orientation 256 the point (-392, 0) becomes
    // (0, 392) before the reference point is added.
    turnpoint(p.orientation, x, z);
    out[i] = {wrap16(x + rx), y, wrap16(z + rz)};
  }
  return count;
}

}  // namespace race::ground
