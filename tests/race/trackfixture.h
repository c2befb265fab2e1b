// What the track tests share: a fresh machine with a track block and the path
// tables in its memory, and small helpers to lay out pieces and terrain.
#pragma once

#include <gtest/gtest.h>

#include "engine/memory.h"
#include "frontend/gamesetup.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "race/ground.h"
#include "race/piecetable.h"
#include "race/trackpath.h"
#include "tests/support/tracklayout.h"

namespace tracktest {

// Column c, path row q: the cell at x 1024c.., z 1024(29 - q)...
class TrackFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::memory::initmemory();
    track = testsupport::reservetrack();
    pathtables = race::trackpath::tables();
  }

  void tile(int column, int row, uint8_t code) { testsupport::laytile(track, column, row, code); }
  uint8_t tileof(int column, int row) { return pc::peek8(track + frontend::gamesetup::tileindex(row, column)); }
  void terrain(int column, int row, uint8_t code) { testsupport::layterrain(track, column, row, code); }
  void piece(int column, int row, uint8_t code) { testsupport::laypiece(track, column, row, code); }

  int16_t next(int entry) { return static_cast<int16_t>(pc::peek16(pathtables.next + 2 * entry)); }
  int16_t alternative(int entry) { return static_cast<int16_t>(pc::peek16(pathtables.alternative + 2 * entry)); }
  int entrycolumn(int entry) { return pc::peek8(pathtables.entrycolumn + entry); }
  int entryrow(int entry) { return pc::peek8(pathtables.entryrow + entry); }

  pc::scopedmachine machine;
  pc::farptr track;
  race::trackpath::pathtables pathtables;
};

}  // namespace tracktest
