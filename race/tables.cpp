/*
 * Reserves one block for the race's tables and tells each module where its own table lies in it.
 * The layout record supplies the offsets and is never filled in itself, so the modules share this
 * memory through far pointers. reservetrakdata has to run before any of them uses its table.
 */
#include "race/tables.h"

#include "engine/memory.h"
#include "platform/modulestate.h"
#include "race/cardata.h"
#include "race/ground.h"
#include "race/opponent.h"
#include "race/racetimer.h"
#include "race/replayfile.h"
#include "race/trackpath.h"

namespace race::tables {
namespace {

using frontend::trakdata::layout;

// The tables are as long as the modules that use them take them to be.
static_assert(sizeof(layout::nextentry) == 2 * trackpath::tableentries);
// Entry numbers take two bytes each, tile codes one, so the same count of entries gives different
// sizes.
static_assert(sizeof(layout::entrytile) == trackpath::tableentries);
static_assert(sizeof(layout::checkpoints) == 6 * trackpath::maxcheckpoints);
static_assert(sizeof(layout::signkind) == trackpath::maxsigns);
static_assert(sizeof(layout::opponentroute) == 2 * opponent::routewords);
static_assert(sizeof(layout::playerdrag) == 2 * dragtableentries);
static_assert(sizeof(layout::inputlog) == racetimer::logcapacity);
// The log has to start exactly logoffset bytes after the replay header; a field added between them
// would break this.
static_assert(offsetof(layout, inputlog) - offsetof(layout, replayheader) == replayfile::logoffset);

struct tablesstate {
  pc::farptr block;
};
pc::modulestate<tablesstate> self;

// Needs the block pointer stored first, because table() adds each offset to what trakdata()
// returns at that moment.
void bindtables() {
  trackpath::pathtables path;
  path.next = table(offsetof(layout, nextentry));
  path.alternative = table(offsetof(layout, alternativeentry));
  path.checkpointheight = table(offsetof(layout, checkpointheight));
  path.checkpointspare = table(offsetof(layout, checkpointspare));
  path.signyaw = table(offsetof(layout, signyaw));
  path.checkpoints = table(offsetof(layout, checkpoints));
  path.signs = table(offsetof(layout, signs));
  path.entrytile = table(offsetof(layout, entrytile));
  path.entrylane = table(offsetof(layout, entrylane));
  path.signmap = table(offsetof(layout, signmap));
  path.entrycolumn = table(offsetof(layout, entrycolumn));
  path.entryrow = table(offsetof(layout, entryrow));
  path.signkind = table(offsetof(layout, signkind));
  // The path tables are handed over together, once every pointer is filled in.
  trackpath::settables(path);
  opponent::setroutetable(table(offsetof(layout, opponentroute)));
  setdragtables(table(offsetof(layout, playerdrag)), table(offsetof(layout, opponentdrag)));
  ground::settrack(table(offsetof(layout, tiles)));
  racetimer::setinputlog(table(offsetof(layout, inputlog)));
}

}  // namespace

pc::farptr reservetrakdata() {
  self.block = engine::memory::reservebytes("trakdata", frontend::trakdata::blockbytes);
  // Cleared before binding, so the modules receive tables that hold only zeros.
  pc::fill(self.block, 0, frontend::trakdata::blockbytes);
  bindtables();
  return self.block;
}

pc::farptr trakdata() { return self.block; }

}  // namespace race::tables
