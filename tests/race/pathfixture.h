// What the opponent, player and camera tests share: a fresh machine with a
// track block and the path tables in its memory, pieces laid by column and
// path row, and the cars of the simulation placed in cells.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/memory.h"
#include "frontend/gamesetup.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "race/ground.h"
#include "race/opponent.h"
#include "race/piecetable.h"
#include "race/simulation.h"
#include "race/trackpath.h"
#include "tests/support/samplegame.h"
#include "tests/support/tracklayout.h"

namespace opponenttest {

struct placed {
  int column, row;
  uint8_t code;
};

class PathFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::memory::initmemory();
    track = testsupport::reservetrack();
    paths = race::trackpath::tables();
    race::simulation::setratevalues(20);
    race::simulation::state() = race::simstate{};
    frontend::gamesetup::currentsetup().opponent = 0;
  }

  void piece(int column, int row, uint8_t code) { testsupport::laypiece(track, column, row, code); }
  void tile(int column, int row, uint8_t code) { testsupport::laytile(track, column, row, code); }
  void terrain(int column, int row, uint8_t code) { testsupport::layterrain(track, column, row, code); }
  void lay(const std::vector<placed>& pieces) {
    for (const placed& p : pieces) piece(p.column, p.row, p.code);
  }
  void build(const std::vector<placed>& pieces) {
    lay(pieces);
    ASSERT_EQ(race::trackpath::buildtrackpath(), race::trackpath::drivable);
  }

  // A ring two columns wide: the start at (1, 1 + length - 1) heading up
  // column 1, round the top, down column 2 and back left along the bottom.
  // Entries: 0 the start, 1..length-2 up column 1 (row length-1 .. 1), then
  // the top (1, 0) and (2, 0), column 2 downwards, and the bottom two.
  void ring(int length) {
    std::vector<placed> p{{1, 0, 6}, {2, 0, 7}, {2, length, 9}, {1, length, 8}, {1, length - 1, 1}};
    for (int q = 1; q < length - 1; ++q) p.push_back({1, q, 4});
    for (int q = 1; q < length; ++q) p.push_back({2, q, 4});
    build(p);
  }
  // A fork at (1, 3) straight up and round, or right into a merging fork at
  // (2, 3). Entries: 0 start (1, 4); 1 (1, 3) straight, 2 (1, 2), 3 (1, 1),
  // 4 (2, 1), 5 (2, 2), 6 (2, 3), 7 (2, 4), 8 (2, 5), 9 (1, 5); 10 the
  // fork's curve at (1, 3), 11 the merge at (2, 3) leading to 7.
  void fork() {
    build({{1, 4, 1}, {1, 3, 79}, {1, 2, 4}, {1, 1, 6}, {2, 1, 7}, {2, 2, 4}, {2, 3, 75}, {2, 4, 4},
           {2, 5, 9}, {1, 5, 8}});
  }

  int16_t next(int e) { return static_cast<int16_t>(pc::peek16(paths.next + 2 * e)); }
  void setnext(int e, int16_t v) { pc::poke16(paths.next + 2 * e, static_cast<uint16_t>(v)); }
  void setentry(int e, uint8_t code, uint8_t lane, int column, int row) {
    pc::poke8(paths.entrytile + e, code);
    pc::poke8(paths.entrylane + e, lane);
    pc::poke8(paths.entrycolumn + e, static_cast<uint8_t>(column));
    pc::poke8(paths.entryrow + e, static_cast<uint8_t>(row));
  }

  // A car's position in the middle of a cell, or at world (x, z).
  static void atworld(race::carstate& car, int x, int z, int y = 0) {
    car.x = x * 64, car.y = y * 64, car.z = z * 64;
  }
  static void incell(race::carstate& car, int column, int row) {
    atworld(car, 1024 * column + 512, 1024 * (29 - row) + 512);
  }
  race::simstate& sim() { return race::simulation::state(); }

  pc::scopedmachine machine{testsupport::samplegameoptions()};  // on the generated game folder
  pc::farptr track;
  race::trackpath::pathtables paths;
};

}  // namespace opponenttest
