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

groundprobe::sample groundprobe::at(double t, double r, double hint) const {
  int16_t x = static_cast<int16_t>(std::lround(t)), z = static_cast<int16_t>(std::lround(r));
  race::ground::turnpoint(orientation, x, z);
  const race::ground::vector3 point{static_cast<int16_t>(x + referencex), static_cast<int16_t>(std::lround(hint)),
                                    static_cast<int16_t>(z + referencez)};
  const race::ground::groundresult& g = race::ground::groundquery(point, point);
  const int16_t above = race::ground::heightabovesurface(g.planeindex, point.x, point.y, point.z);
  return {g.surface, g.planeindex, static_cast<double>(point.y) - above, g.wall};
}

}  // namespace datagen
