// A track made in the editor is a track of the game: the game's track reader
// takes the editor's file, and the game's path analysis accepts the circuit.
#include <gtest/gtest.h>

#include "editor/trackfile.h"
#include "engine/memory.h"
#include "frontend/gamesetup.h"
#include "platform/machine.h"
#include "race/trackpath.h"
#include "tests/editor/fixture.h"
#include "tests/support/tracklayout.h"

namespace {

using editortest::EditorTest;
namespace gs = frontend::gamesetup;

class Game : public EditorTest {};

TEST_F(Game, ACircuitSavedByTheEditorLoadsAndDrivesInTheGame) {
  // A small ring, laid as a user lays it.
  struct piece {
    int column, row;
    uint8_t code;
  } ring[] = {{3, 3, 6}, {4, 3, 5}, {5, 3, 5}, {6, 3, 7}, {6, 4, 4}, {6, 5, 4}, {6, 6, 9},
              {5, 6, 5}, {4, 6, 5}, {3, 6, 8}, {3, 5, 4}, {3, 4, 1}};
  for (const piece& p : ring) quarvel::trackmap::placetile(p.column, p.row, p.code);
  quarvel::trackmap::placetile(10, 10, 10);  // and a wide corner beside it, with its fillers
  ASSERT_EQ(quarvel::trackfile::writetrack(path("RING.TRK")), "");

  pc::machineoptions options;
  options.gamedir = folder;
  options.mirrortext = false;
  pc::scopedmachine machine(options);
  engine::memory::initmemory();
  pc::farptr track = testsupport::reservetrack();
  ASSERT_TRUE(gs::readtrack("RING.TRK", track, false));
  // Editor cell (column, row) is the game's grid column - 1, row - 1.
  EXPECT_EQ(pc::peek8(track + gs::tileindex(3, 2)), 1);
  EXPECT_EQ(pc::peek8(track + gs::tileindex(9, 9)), 10);
  EXPECT_EQ(pc::peek8(track + gs::tileindex(10, 10)), 253);
  EXPECT_EQ(race::trackpath::buildtrackpath(), 0);
}

}  // namespace
