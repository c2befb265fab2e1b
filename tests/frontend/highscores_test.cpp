// The high-score table as data: files read, refused and written, new times
// put in their place, rows formatted.
#include "frontend/highscores.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/gamesetup.h"
#include "platform/dos.h"
#include "race/tables.h"
#include "tests/support/gamefolder.h"

namespace {

namespace hs = frontend::highscores;
using filestest::bytes;

// The largest 16-bit value, so an empty row counts as longer than any real time and a new entry
// can take it.
constexpr uint16_t none = hs::emptytime;

// load() puts ring.hig in the folder and has it read; times() and names() then look at the rows in
// memory, not at the file. A test of saving must therefore fetch the file with get() or load it
// again.
class HighScores : public filestest::GameFolder {
 protected:
  HighScores() {
    race::tables::reservetrakdata();
    // The track name chooses the table file: RING gives RING.hig, which the tests reach as
    // ring.hig.
    std::strcpy(frontend::gamesetup::currentsetup().trackname, "RING");
  }

  // A table file whose rows are named A, B, C ... with these times.
  static bytes table(const std::vector<uint16_t>& times) {
    bytes file;
    for (size_t i = 0; i < times.size(); ++i) {
      // Zeroed first, so the bytes behind each short text are 0 and whole records can be compared
      // with memcmp.
      hs::record r{};
      r.name[0] = static_cast<char>('A' + i);
      std::strcpy(r.car, "Courier Nine");
      std::strcpy(r.opponent, i % 2 ? "Bo/Flea" : " ");
      // Rows differ on purpose: odd ones name an opponent, even ones hold a blank, and row 3 alone
      // has outcome 1, so a good table contains both outcomes.
      r.outcome = i == 3 ? 1 : 0;
      r.time = times[i];
      // The record goes out as it lies in memory, 52 bytes: name at 0 (17), car at 17 (24),
      // outcome at 41, opponent at 42 (8), time at 50 (2). The offsets in the refusal cases below
      // rest on this layout.
      const auto* b = reinterpret_cast<const uint8_t*>(&r);
      file.insert(file.end(), b, b + sizeof r);
    }
    return file;
  }
  void load(const std::vector<uint16_t>& times) {
    put("ring.hig", table(times));
    // A failed ASSERT leaves only load(), not the test that called it, so the checks after it
    // still run.
    ASSERT_EQ(hs::loadhighscores(hs::readtable), 0);
  }
  static std::vector<uint16_t> times() {
    std::vector<uint16_t> t;
    for (int k = 0; k < hs::rows; ++k) t.push_back(hs::entry(k).time);
    return t;
  }
  static std::string names() {
    std::string n;
    // Emptiness is asked first, because table() gives a row a letter even when its time is the
    // empty mark. An entry just inserted has no name until setname(), which is what '*' shows.
    for (int k = 0; k < hs::rows; ++k) n += hs::empty(hs::entry(k)) ? '.' : hs::entry(k).name[0] ? hs::entry(k).name[0] : '*';
    return n;
  }
  static bool allempty() {
    for (int k = 0; k < hs::rows; ++k)
      if (hs::formathighscore(k).name != "................" || !hs::empty(hs::entry(k))) return false;
    return true;
  }
};

// The new time goes before the first longer one, the rows behind it move down and the last falls
// out. 350 passes 100, 200 and 300, takes row 3 and pushes out 700. An equal time is not longer,
// so 500 lands in row 5, behind the older 500. The empty mark is longer than nothing and gets no
// row.
TEST_F(HighScores, ANewTimeTakesTheFirstRowOfALongerTime) {
  const std::vector<uint16_t> full = {100, 200, 300, 400, 500, 600, 700};
  const std::vector<uint16_t> empty(7, none);
  const struct {
    const char* what;
    std::vector<uint16_t> before;
    uint16_t time;
    int row;
    std::vector<uint16_t> after;
    std::string names;  // '*' the new entry, '.' an empty row
  } cases[] = {
      {"an empty table", empty, 1200, 0, {1200, none, none, none, none, none, none}, "*......"},
      {"between two rows", full, 350, 3, {100, 200, 300, 350, 400, 500, 600}, "ABC*DEF"},
      {"equal to the fifth: behind it", full, 500, 5, {100, 200, 300, 400, 500, 500, 600}, "ABCDE*F"},
      {"equal to the seventh: no place", full, 700, -1, full, "ABCDEFG"},
      {"slower than all", full, 800, -1, full, "ABCDEFG"},
      {"faster than all", full, 0, 0, {0, 100, 200, 300, 400, 500, 600}, "*ABCDEF"},
      {"the slowest time a table holds", empty, 65534, 0, {65534, none, none, none, none, none, none}, "*......"},
      {"the empty mark itself", empty, none, -1, empty, "......."},
      {"a tie among three", {100, 300, 300, 300, none, none, none}, 300, 4,
       {100, 300, 300, 300, 300, none, none}, "ABCD*.."},
  };
  for (const auto& k : cases) {
    load(k.before);
    EXPECT_EQ(hs::insertentry(k.time, "Mule", 0, " "), k.row) << k.what;
    EXPECT_EQ(times(), k.after) << k.what;
    EXPECT_EQ(names(), k.names) << k.what;
    EXPECT_EQ(hs::newest(), k.row < 0 ? hs::nonewest : k.row) << k.what;
  }
}

TEST_F(HighScores, TicksBecomeTwentiethsAndNeverWrapRound) {
  // 600 ticks at 10 a second are 60 seconds, or 1200 twentieths; at 20 a second ticks and
  // twentieths are the same.
  EXPECT_EQ(hs::twentieths(600, 10), 1200);
  EXPECT_EQ(hs::twentieths(600, 20), 600);
  // Twice 32767 is 65534, the largest result that is still a time and not the empty mark.
  EXPECT_EQ(hs::twentieths(32767, 10), 65534);
  // 40000 ticks would be 80000 twentieths, which 16 bits would turn into 14464. The empty mark
  // comes back instead, and insertentry() refuses that.
  EXPECT_EQ(hs::twentieths(40000, 10), none) << "doubled past 16 bits it would look fast";
}

TEST_F(HighScores, SavingWritesTheRowsBestFirstAndReadsBackTheSame) {
  load({100, 200, 300, 400, 500, 600, 700});
  ASSERT_EQ(hs::insertentry(250, "Mule", 1, "Ki/Bull"), 2);
  // The name is given by row, so it must follow insertentry(), whose result is that row.
  hs::setname(2, "NEWCOMER");
  ASSERT_EQ(hs::savehighscores(), 0);
  const bytes file = get("ring.hig");
  ASSERT_EQ(file.size(), hs::tablebytes);
  EXPECT_EQ(hs::newest(), 2) << "the newest row stays marked after saving";

  ASSERT_EQ(hs::loadhighscores(hs::readtable), 0);
  EXPECT_EQ(times(), (std::vector<uint16_t>{100, 200, 250, 300, 400, 500, 600}));
  EXPECT_STREQ(hs::entry(2).name, "NEWCOMER");
  // The newest mark lives in memory and is not part of the file, so loading drops it.
  EXPECT_EQ(hs::newest(), hs::nonewest);
  const hs::rowtexts t = hs::formathighscore(2);
  EXPECT_EQ(t.car, "Mule");
  EXPECT_EQ(t.opponent, "(Ki/Bull)") << "the opponent finished first";
  // 250 twentieths are 12.5 seconds.
  EXPECT_EQ(t.time, " 0:12.50");
  // The two rows above the insertion come through byte for byte; only rows from 2 on have moved.
  EXPECT_EQ(std::memcmp(file.data(), table({100, 200}).data(), 2 * sizeof(hs::record)), 0);
}

TEST_F(HighScores, TextsLongerThanTheirFieldsAreCut) {
  load({100, none, none, none, none, none, none});
  ASSERT_EQ(hs::insertentry(50, "A car with a very long name indeed", 0, "Ki/Courier"), 0);
  hs::setname(0, "ANAMEOFTWENTYLETTERS");
  const hs::rowtexts t = hs::formathighscore(0);
  // Each text is cut to its field less one byte for the closing zero: 16 letters of name, 23 of
  // car, 7 of opponent.
  EXPECT_EQ(t.name, "ANAMEOFTWENTYLET");
  EXPECT_EQ(t.car, "A car with a very long ");
  EXPECT_EQ(t.opponent, "Ki/Cour");
}

TEST_F(HighScores, ANewTableIsSevenEmptyRows) {
  // Creating fills the rows in memory and also writes the file, which is read back below.
  ASSERT_EQ(hs::loadhighscores(hs::createtable), 0);
  EXPECT_TRUE(allempty());
  const hs::rowtexts t = hs::formathighscore(6);
  EXPECT_EQ(t.car, ".......................");
  EXPECT_EQ(t.opponent, "../....");
  // An empty row shows zero, not its mark of 65535 counted as a time.
  EXPECT_EQ(t.time, " 0:00.00");
  const bytes file = get("ring.hig");
  ASSERT_EQ(file.size(), hs::tablebytes);
  // Byte 16 is the end of the first name field and must be 0, or the loader would refuse its own
  // new table. Bytes 50 and 51 are the first time, the empty mark.
  EXPECT_EQ(file[16], 0);
  EXPECT_EQ(file[50], 0xFF);
  EXPECT_EQ(file[51], 0xFF);
  EXPECT_EQ(hs::highscorepath(), "RING.hig");
}

TEST_F(HighScores, AFileThatIsNoTableIsRefusedAndTheTrackHasNone) {
  const bytes good = table({100, 200, 300, 400, 500, 600, 700});
  // Both helpers change a copy of the good table, so each case carries a single fault.
  auto with = [&](size_t at, uint8_t value) {
    bytes b = good;
    b[at] = value;
    return b;
  };
  // The cases pass the full field length, so the closing zero is overwritten too and the text has
  // no end inside its field.
  auto fill = [&](size_t from, size_t n, uint8_t value) {
    bytes b = good;
    std::memset(b.data() + from, value, n);
    return b;
  };
  const struct {
    const char* what;
    bytes file;
  } cases[] = {
      {"one byte short", bytes(good.begin(), good.end() - 1)},
      {"one byte long", [&] { bytes b = good; b.push_back(0); return b; }()},
      {"empty", {}},
      {"a name without its end", fill(52 * 2, 17, 'N')},
      {"a car without its end", fill(52 * 4 + 17, 24, 'C')},
      {"an opponent without its end", fill(52 * 6 + 42, 8, 'O')},
      {"a control character in a name", with(52 * 1 + 1, 7)},
      {"a byte the fonts do not draw", with(52 * 5 + 17, 0xC8)},
      {"an outcome of 2", with(52 * 3 + 41, 2)},
      {"times out of order", table({100, 300, 200, 400, 500, 600, 700})},
  };
  for (const auto& k : cases) {
    ASSERT_EQ(hs::loadhighscores(hs::createtable), 0);
    // Seven good rows are in memory before the bad file is read, so finding them all empty
    // afterwards shows that the refusal cleared them.
    load({100, 200, 300, 400, 500, 600, 700});
    put("ring.hig", k.file);
    EXPECT_EQ(hs::loadhighscores(hs::readtable), 1) << k.what;
    EXPECT_TRUE(allempty()) << k.what;
  }
  std::filesystem::remove(folder / "ring.hig");
  EXPECT_EQ(hs::loadhighscores(hs::readtable), 1) << "no file";
  EXPECT_TRUE(allempty());
}

TEST_F(HighScores, ATableThatCannotBeWrittenLeavesTheOldFile) {
  const bytes old = table({100, 200, 300, 400, 500, 600, 700});
  load({100, 200, 300, 400, 500, 600, 700});
  // Set only after load(), which has to write this same file itself.
  pc::setfileattributes("ring.hig", pc::attribute::readonly);
  ASSERT_EQ(hs::insertentry(50, "Mule", 0, " "), 0);
  EXPECT_NE(hs::savehighscores(), 0);
  EXPECT_EQ(get("ring.hig"), old);
  EXPECT_EQ(hs::entry(0).time, 50) << "the entry stays in memory";
}

}  // namespace
