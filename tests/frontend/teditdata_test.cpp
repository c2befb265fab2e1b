// The built-in editor's resource as the sample folder holds it: palette
// pages whose larger pieces carry their fillers, a name for every code,
// and terrain templates whose edges fit together.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "engine/memory.h"
#include "engine/resources.h"
#include "engine/texts.h"
#include "frontend/gamesetup.h"
#include "frontend/placement.h"
#include "race/tables.h"
#include "race/trackpath.h"
#include "tests/support/gamefolder.h"
#include "tests/support/samplegame.h"

namespace {

namespace gs = frontend::gamesetup;

// The order in the constructor counts: the memory manager needs a machine to work on, and the
// resource is loaded into that memory. The tedit pointer is therefore good only as long as machine
// lives.
class TeditData : public ::testing::Test {
 protected:
  TeditData() {
    machine = std::make_unique<pc::scopedmachine>(testsupport::samplegameoptions());
    engine::memory::initmemory();
    engine::texts::setlanguage('e');
    tedit = engine::texts::openresource("tedit");
  }
  // Copies exactly n raw bytes, zeros included, so the caller has to know the item's length.
  std::string item(const char* key, uint32_t n) const {
    std::string s(n, '\0');
    pc::read(engine::texts::locateitem(tedit, key), s.data(), n);
    return s;
  }
  std::unique_ptr<pc::scopedmachine> machine;
  pc::farptr tedit;
};

// The item holds 11 pages of 6 by 6 codes; page 0 is terrain, the others are track pieces. Each
// piece page is laid on the top-left corner of an empty track, cell 8 going to row 1, column 2. If
// checkmulticell changes nothing, no piece lacks its fillers.
TEST_F(TeditData, EveryPalettePageHoldsWholePiecesAndEveryPieceIsOffered) {
  const std::string pbox = item("pbox", 11 * 36);
  std::set<int> offered;
  for (int page = 1; page <= 10; ++page) {
    gs::trackblock t{};
    // The cast keeps codes above 127 positive where char is signed.
    for (int i = 0; i < 36; ++i) t.tiles[gs::tileindex(i / 6, i % 6)] = static_cast<uint8_t>(pbox[page * 36 + i]);
    const gs::trackblock before = t;
    frontend::placement::checkmulticell(t);
    EXPECT_EQ(std::memcmp(&t, &before, sizeof t), 0) << "page " << page;
    for (int i = 0; i < 36; ++i) offered.insert(static_cast<uint8_t>(pbox[page * 36 + i]));
  }
  for (int code = 1; code <= 181; ++code) EXPECT_TRUE(offered.count(code)) << code;
  for (int i = 0; i < 36; ++i) {
    const auto t = static_cast<uint8_t>(pbox[i]);
    EXPECT_TRUE(t <= 18 || t == 255) << "terrain page cell " << i;
  }
}

TEST_F(TeditData, EveryCodeHasANameAndEveryVerdictItsText) {
  const std::string names = item("tnam", 186 * 3);
  // The three-letter keys stand back to back without separators: code 2 has its key at bytes 6 to
  // 8.
  for (int code = 0; code < 186; ++code)
    EXPECT_FALSE(pc::peekstring(engine::texts::locatetext(tedit, names.substr(3 * code, 3).c_str())).empty()) << code;
  for (const char* key : {"eok", "ens", "eie", "ems", "eed", "eww", "efu", "enp", "est", "ejs", "ejd", "ete", "ewa",
                          "eft", "eat", "bti", "bsc", "blo", "bsa", "bcl", "bex", "mss", "men", "chl", "chx", "bmt",
                          "bet", "bmm"})
    EXPECT_FALSE(pc::peekstring(engine::texts::locatetext(tedit, key)).empty()) << key;
}

TEST_F(TeditData, TheTerrainTemplatesPassThePathAnalysissTerrainCheck) {
  race::tables::reservetrakdata();
  const pc::farptr track = race::tables::table(offsetof(frontend::trakdata::layout, tiles));
  for (int t = 0; t < 5; ++t) {
    // Just the tiles are cleared; the copy below then replaces the terrain and the one byte after
    // it.
    pc::fill(track, 0, gs::cells);
    pc::copy(track + offsetof(gs::trackblock, terrain),
             engine::texts::locateitem(tedit, ("ter" + std::to_string(t)).c_str()), gs::cells + 1);
    // The terrain check comes first: a track without a start gets past it.
    EXPECT_EQ(race::trackpath::buildtrackpath(), race::trackpath::nostart) << "template " << t;
  }
}

}  // namespace
