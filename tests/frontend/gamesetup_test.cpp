// Game setup defaults and track files: written, read back and compared.
#include "frontend/gamesetup.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/memory.h"
#include "tests/support/gamefolder.h"

namespace {

using filestest::bytes;
namespace gs = frontend::gamesetup;

class TrackFiles : public filestest::GameFolder {
 protected:
  // A track block in memory, with guard bytes behind it.
  pc::farptr trackwithguard() {
    const pc::farptr b = engine::memory::reservebytes("trakdata", sizeof(gs::trackblock) + 16);
    // The block is filled as well as the guard, so track bytes a test finds there later were put
    // there by the call under test and did not match by chance.
    pc::fill(b, 0x5A, sizeof(gs::trackblock) + 16);
    return b;
  }
  // Copies the range out of the machine's memory, so a later poke does not change bytes already
  // read.
  static bytes read(pc::farptr p, uint32_t n) {
    const auto b = pc::bytes(p, n);
    return bytes(b.begin(), b.end());
  }
};

TEST(GameSetup, DefaultsAndNames) {
  gs::setdefaultsetup();
  const gs::gamesetup& s = gs::currentsetup();
  EXPECT_EQ(std::string(s.playercar, 4), "COUN");
  EXPECT_EQ(s.playergearbox, gs::automatic);
  EXPECT_EQ(s.opponent, 0);
  EXPECT_EQ(static_cast<uint8_t>(s.opponentcar[0]), gs::nocar);
  // The separator is added only where it is missing: no folder gives the bare name, and a folder
  // that ends in a backslash gets no second one.
  EXPECT_EQ(gs::trackfilename("", "DEFAULT"), "DEFAULT.trk");
  EXPECT_EQ(gs::trackfilename("TRACKS", "A"), "TRACKS\\A.trk");
  EXPECT_EQ(gs::trackfilename("C:\\T\\", "A"), "C:\\T\\A.trk");
  // Tile rows are counted from the bottom: row 29, column 0 is the first byte and row 0, column 29
  // the last, 30 * 30 - 1 = 899. Terrain starts at row 0, so the two layers need their own index
  // functions.
  EXPECT_EQ(gs::tileindex(29, 0), 0);
  EXPECT_EQ(gs::tileindex(0, 29), 899);
  EXPECT_EQ(gs::terrainindex(0, 0), 0);
}

TEST_F(TrackFiles, RoundTripAndComparison) {
  const pc::farptr track = trackwithguard();
  const bytes layout = pattern(sizeof(gs::trackblock));
  pc::write(track, layout.data(), static_cast<uint32_t>(layout.size()));
  ASSERT_EQ(gs::writetrack("RING.TRK", track), 0);
  EXPECT_EQ(get("ring.trk"), layout);  // DOS makes new names lower case on the host

  const pc::farptr copy = trackwithguard();
  ASSERT_TRUE(gs::readtrack("ring.trk", copy, false));
  EXPECT_EQ(read(copy, sizeof(gs::trackblock)), layout);
  EXPECT_EQ(gs::comparetrack("ring.trk", copy), gs::same);
  pc::poke8(copy + offsetof(gs::trackblock, terrain), 77);  // terrain is not compared
  EXPECT_EQ(gs::comparetrack("ring.trk", copy), gs::same);
  // The changed terrain byte was already accepted as the same, so this result comes from the
  // background byte alone.
  pc::poke8(copy + offsetof(gs::trackblock, background), 3);
  EXPECT_EQ(gs::comparetrack("ring.trk", copy), gs::differs);
  EXPECT_EQ(gs::comparetrack("none.trk", copy), gs::unreadable);
  // The last argument decides what a missing file does: false returns failure to the caller, true
  // ends in the fatal text.
  EXPECT_FALSE(gs::readtrack("none.trk", copy, false));
  EXPECT_FATALTEXT(gs::readtrack("none.trk", copy, true), "none.trk FILE ERROR\r");
}

TEST_F(TrackFiles, ReadingNeverPassesTheTrackBlock) {
  put("long.trk", bytes(5000, 1));
  put("short.trk", bytes(100, 2));
  const pc::farptr track = trackwithguard();
  ASSERT_TRUE(gs::readtrack("long.trk", track, false));
  EXPECT_EQ(read(track, sizeof(gs::trackblock)), bytes(sizeof(gs::trackblock), 1));
  EXPECT_EQ(read(track + sizeof(gs::trackblock), 16), bytes(16, 0x5A));
  // Read without refilling the block, which still holds the ones of long.trk. Byte 101 is
  // therefore 1: a short file replaces its own 100 bytes and leaves the rest.
  ASSERT_TRUE(gs::readtrack("short.trk", track, false));
  EXPECT_EQ(read(track, 101), [] { bytes b(100, 2); b.push_back(1); return b; }());
}

}  // namespace
