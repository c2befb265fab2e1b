#include "groundprobe.h"

#include <cmath>

#include "engine/memory.h"
#include "engine/texts.h"
#include "frontend/gamesetup.h"
#include "platform/machine.h"
#include "race/ground.h"
#include "race/piecetable.h"

namespace datagen {

namespace gs = frontend::gamesetup;

// The column and path row the probed piece stands on.
constexpr int probecolumn = 14, proberow = 14;

struct groundprobe::machine {
  pc::scopedmachine booted;
  pc::farptr track;
  explicit machine(const pc::machineoptions& o) : booted(o) {}
};

groundprobe::groundprobe(const context& c) {
  pc::machineoptions options;
  options.gamedir = c.output;
  options.mirrortext = false;
  m = std::make_unique<machine>(options);
  engine::memory::initmemory();
  m->track = engine::memory::reservebytes("trakdata", sizeof(gs::trackblock));
  race::ground::settrack(m->track);
  race::ground::loadsurfaces(engine::texts::openresource("game"));
}

groundprobe::~groundprobe() = default;

void groundprobe::place(uint8_t code, uint8_t terrain) {
  gs::trackblock block{};
  auto lay = [&](int column, int row, uint8_t tile) {
    block.tiles[gs::tileindex(row, column)] = tile;
    block.terrain[gs::terrainindex(row, column)] = terrain;
  };
  const race::piecetable::piecerecord& p = race::piecetable::piece(code);
  lay(probecolumn, proberow, code);
  if (p.cells & race::piecetable::tworows) lay(probecolumn, proberow + 1, race::piecetable::fillerbelow);
  if (p.cells & race::piecetable::twocolumns) lay(probecolumn + 1, proberow, race::piecetable::fillerright);
  if (p.cells == (race::piecetable::tworows | race::piecetable::twocolumns))
    lay(probecolumn + 1, proberow + 1, race::piecetable::fillerdiagonal);
  if (code == 0) lay(probecolumn, proberow, 0);
  pc::write(m->track, &block, sizeof block);
  race::ground::referencepoint(probecolumn, proberow, code, referencex, referencez);
  // On a slope the ground query tests the road's slope form.
  const uint8_t slope = code ? race::piecetable::slopeelement(terrain, code) : 0;
  orientation = race::piecetable::piece(slope ? slope : code).orientation;
}

groundprobe::sample groundprobe::at(double t, double r, double hint) const { return at(t, r, hint, t, r); }

groundprobe::sample groundprobe::at(double t, double r, double hint, double et, double er) const {
  auto world = [&](double a, double b) {
    int16_t x = static_cast<int16_t>(std::lround(a)), z = static_cast<int16_t>(std::lround(b));
    race::ground::turnpoint(orientation, x, z);
    return race::ground::vector3{static_cast<int16_t>(x + referencex), static_cast<int16_t>(std::lround(hint)),
                                 static_cast<int16_t>(z + referencez)};
  };
  const race::ground::vector3 point = world(t, r), there = world(et, er);
  const race::ground::groundresult& g = race::ground::groundquery(point, point);
  // Right after the query its own plane record is used for its index.
  const int16_t above = race::ground::heightabovesurface(g.planeindex, there.x, there.y, there.z);
  // The query measures along a tilted plane's normal; the surface lies
  // straight below (above, under a ceiling) by that over the normal's
  // upward part.
  const double up = g.planeindex < 4 || g.plane.normaly == 0 ? 1.0 : g.plane.normaly / 8192.0;
  return {g.surface, g.planeindex, static_cast<double>(there.y) - above / up, g.wall};
}

}  // namespace datagen
