/*
 * Checks the program's start, from its tables and switches up to whole runs. The first tests call
 * buildgridtables, choosesettings and readswitches directly and create no machine. The GameRun
 * tests work on their own copy of the sample folder: they set up its files, build a machine on it
 * and run the startup code there. Exit code, memory, screen and interrupt vectors are then read
 * back from that same machine, so it has to stay alive until the last check.
 */
#include "frontend/main.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drivers/mcga/mcga.h"
#include "engine/memory.h"
#include "engine/exitlist.h"
#include "engine/random.h"
#include "engine/sounddriver.h"
#include "frontend/gamesetup.h"
#include "frontend/speedtest.h"
#include "race/ground.h"
#include "race/racetimer.h"
#include "race/replayfile.h"
#include "race/tables.h"
#include "platform/cpu.h"
#include "platform/input.h"
#include "platform/machine.h"
#include "platform/sound/drivers.h"
#include "tests/support/samplegame.h"

namespace {

using namespace frontend::startup;
namespace fs = std::filesystem;

// A row has 30 cells and a cell is 1024 units wide, with its centre 512 further on. Row k starts
// at cell 30 * k, and the reversed tables use 29 - k in place of k. For k = 1 that gives rowstart
// 30 and reversedrowstart 28 * 30 = 840, coordinate 1024 and reversed coordinate 28 * 1024 =
// 28672.
TEST(GridTables, HoldRowStartsAndCoordinatesBothWays) {
  buildgridtables();
  const gridtables& g = grid();
  const struct {
    int k;
    int16_t reversedrowstart, rowstart, reversedcoordinate, reversedcentre, coordinate, centre;
  } cases[] = {
      {0, 870, 0, 29696, 30208, 0, 512},
      {1, 840, 30, 28672, 29184, 1024, 1536},
      {29, 0, 870, 0, 512, 29696, 30208},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(g.reversedrowstart[c.k], c.reversedrowstart) << c.k;
    EXPECT_EQ(g.rowstart[c.k], c.rowstart) << c.k;
    EXPECT_EQ(g.reversedrowcoordinate[c.k], c.reversedcoordinate) << c.k;
    EXPECT_EQ(g.reversedrowcentre[c.k], c.reversedcentre) << c.k;
    EXPECT_EQ(g.rowcoordinate[c.k], c.coordinate) << c.k;
    EXPECT_EQ(g.rowcentre[c.k], c.centre) << c.k;
    EXPECT_EQ(g.columncoordinate[c.k], c.coordinate) << c.k;
    EXPECT_EQ(g.columncentre[c.k], c.centre) << c.k;
  }
}

// Two separate choices are tested on both sides of their limits. Partial update is on when growths
// is not above clears. Detail follows moregrowths, with steps at 35, 55, 75 and 100, but step 4
// also needs partial update: {10, 11, 100} stays at detail 3, while {10, 10, 100} gets 4.
TEST(SpeedTest, TheTimesSetDetailRateAndPartialUpdate) {
  const struct {
    frontend::speedtest::timings t;
    uint8_t detail;
    uint16_t rate, partial;
  } cases[] = {
      {{0, 0, 0}, 0, 20, 1},       // this edition's machines: the finest detail
      {{10, 12, 34}, 0, 20, 0},    // growing costs more than clearing
      {{10, 10, 35}, 1, 20, 1},    // 35 ticks is no longer the fastest
      {{10, 10, 54}, 1, 20, 1},
      {{10, 10, 55}, 2, 20, 1},
      {{10, 10, 74}, 2, 20, 1},
      {{10, 10, 75}, 3, 10, 1},    // from 75 ticks: 10 ticks a second
      {{10, 10, 99}, 3, 10, 1},
      {{10, 10, 100}, 4, 10, 1},   // the coarsest only with partial update
      {{10, 11, 100}, 3, 10, 0},
      {{10, 9, 500}, 4, 10, 1},
  };
  for (const auto& c : cases) {
    frontend::speedtest::performancesettings s{};
    // 99 is no valid result here, so a rate that choosesettings leaves unset fails the test.
    s.tickratesetting = s.tickrate = 99;
    frontend::speedtest::choosesettings(c.t, s);
    const std::string at = std::to_string(c.t.clears) + "/" + std::to_string(c.t.growths) + "/" +
                           std::to_string(c.t.moregrowths);
    EXPECT_EQ(s.detail, c.detail) << at;
    EXPECT_EQ(s.tickratesetting, c.rate) << at;
    EXPECT_EQ(s.tickrate, c.rate) << at;
    EXPECT_EQ(s.partialupdatesetting, c.partial) << at;
    EXPECT_EQ(s.partialupdate, c.partial) << at;
  }
}

// Puts a program name in front, as argv[0], so the switches start at index 1. The pointers in argv
// refer to the strings in arguments, which must not change after they are taken.
void switches(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "vortag");
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  readswitches(static_cast<int>(argv.size()), argv.data());
}

// The order of the cases matters, because the code chosen by one call stays until another switch
// replaces it. From "sxy" to "/s" the expected SX15 is what "/sSX" left behind, which shows that
// these arguments change nothing. Two letters normally go straight in front of "15", but SB and sB
// give ad15, and of two switches the later one wins.
TEST(Switches, ChooseTheSoundDriverCode) {
  const struct {
    std::vector<std::string> arguments;
    const char* code;
  } cases[] = {
      {{}, "pc15"},
      {{"/sab"}, "ab15"},
      {{"/sSB"}, "ad15"},
      {{"/ssB"}, "ad15"},
      {{"/sSX"}, "SX15"},
      {{"sxy"}, "SX15"},        // not a switch
      {{"/Sxy"}, "SX15"},       // the letter must be lower case
      {{"/sx"}, "SX15"},        // needs two letters
      {{"/s"}, "SX15"},
      {{"/sab", "/scd"}, "cd15"},
  };
  for (const auto& c : cases) {
    switches(c.arguments);
    EXPECT_STREQ(sounddrivercode(), c.code) << (c.arguments.empty() ? "" : c.arguments[0]);
  }
}

// The flags carry over from call to call too. The near misses therefore come first, while both
// flags are still off; after a real switch they could prove nothing.
TEST(Switches, HerculesAndNoSoundOnlyInLowerCaseWithTheSlash) {
  switches({"/NS", "/H", "h", "ns", "/x"});
  EXPECT_FALSE(hercules());
  EXPECT_FALSE(nosound());
  switches({"/h"});
  EXPECT_TRUE(hercules());
  EXPECT_FALSE(nosound());
  switches({"/ns"});
  EXPECT_TRUE(nosound());
}

// A copy of the sample game folder, whose files a test may change.
class GameRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // A name of this process's own: runs of other build trees use the same tests.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder = fs::temp_directory_path() / ("vortag-startup-" + std::to_string(::getpid()) + "-" + test);
    // A folder left by an earlier run with the same process number would otherwise mix its changed
    // files into the fresh copy.
    fs::remove_all(folder);
    fs::copy(testsupport::gamedir(), folder, fs::copy_options::recursive);
    drivers("pc15");
    mcga::select();
  }
  void TearDown() override { fs::remove_all(folder); }
  // Replaces the file if it exists. The stream is a temporary, closed at the end of the statement,
  // so the whole content is on disk before a machine reads it.
  void write(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // The driver file pc15.drv, naming the driver given.
  void drivers(const std::string& named) {
    const std::string text = pc::sound::driverfile(named);
    write("pc15.drv", reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
  // The machine parameter is unused and only makes the caller have one alive. Startup can end by
  // returning or by throwing programexit from deep inside; both come out as the exit code. The
  // closing null pointer is part of argv but is not counted in argc.
  int run(pc::scopedmachine&, std::vector<std::string> arguments = {}) {
    arguments.insert(arguments.begin(), "vortag");
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    try {
      return frontend::startup::main(static_cast<int>(argv.size()) - 1, argv.data());
    } catch (const pc::programexit& end) {
      return end.code;
    }
  }
  pc::machineoptions options() const {
    pc::machineoptions o;
    o.gamedir = folder;
    o.mirrortext = false;
    return o;
  }
  // The game left at its first title picture: Esc, then yes to the question.
  pc::machineoptions quitting() {
    const std::string script = "wait 300\nkey Esc\nwait 200\nkey y\n";
    write("keys.txt", reinterpret_cast<const uint8_t*>(script.data()), script.size());
    pc::machineoptions o = options();
    o.script = (folder / "keys.txt").string();
    return o;
  }
  fs::path folder;
};

TEST_F(GameRun, StartsLoadsTheDefaultTrackAndPutsTheMachineBack) {
  std::array<uint8_t, 1802> track{};
  // The bytes run 0, 13, 26 and so on modulo 256, so neighbours differ and a track loaded at a
  // shifted address would not compare equal.
  for (size_t i = 0; i < track.size(); ++i) track[i] = static_cast<uint8_t>(i * 13);
  write("DEFAULT.trk", track.data(), track.size());
  pc::scopedmachine machine(quitting());
  std::array<pc::farptr, 4> vectors{};
  // Divide error, timer, keyboard hardware and BIOS keyboard. They are read before the run so that
  // the same values can be expected after it.
  const uint8_t numbers[] = {0x00, 0x08, 0x09, 0x16};
  for (size_t i = 0; i < vectors.size(); ++i) vectors[i] = pc::getvector(numbers[i]);

  EXPECT_EQ(run(machine), 0);

  std::array<uint8_t, 1802> loaded{};
  pc::read(race::tables::table(offsetof(frontend::trakdata::layout, tiles)), loaded.data(), loaded.size());
  EXPECT_EQ(loaded, track);
  EXPECT_EQ(race::tables::trakdata().off, 0);
  // The race finds its tables inside the block.
  EXPECT_EQ(race::ground::trackblock(), race::tables::table(offsetof(frontend::trakdata::layout, tiles)));
  EXPECT_EQ(race::racetimer::inputlog(), race::tables::table(offsetof(frontend::trakdata::layout, inputlog)));
  // The replay area stands as a replay file's layout puts it.
  EXPECT_EQ(race::replayfile::replayheader(), race::tables::table(offsetof(frontend::trakdata::layout, replayheader)));
  // The size is counted in 16-byte paragraphs; the extra one makes room for the bytes left over by
  // the division.
  EXPECT_EQ(engine::memory::blocksize(race::tables::trakdata()), frontend::trakdata::blockbytes / 16 + 1);
  EXPECT_STREQ(frontend::gamesetup::currentsetup().trackname, "DEFAULT");
  std::array<uint8_t, 6> seed{};
  engine::random::getrandomstate(seed.data());
  EXPECT_EQ(seed, (std::array<uint8_t, 6>{'z', 'a', 'n', 'o', 'r', 0}));
  for (size_t i = 0; i < vectors.size(); ++i) EXPECT_EQ(pc::getvector(numbers[i]), vectors[i]) << int{numbers[i]};
  // Mode 3 is the 80 by 25 colour text mode.
  EXPECT_EQ(pc::peek8(pc::farptr(pc::biosdata, pc::bda::videomode)), 3);
}

TEST_F(GameRun, AMissingTrackFileIsFatal) {
  fs::remove(folder / "DEFAULT.trk");
  const std::string script = "wait 100\nkey Enter\n";  // for the fatal error's wait
  write("keys.txt", reinterpret_cast<const uint8_t*>(script.data()), script.size());
  pc::machineoptions o = options();
  o.script = (folder / "keys.txt").string();
  pc::scopedmachine machine(o);
  EXPECT_EQ(run(machine), 3);
  EXPECT_EQ(pc::peek8(pc::farptr(pc::biosdata, pc::bda::videomode)), 3);  // the exit list ran
  std::string screen;
  // Text memory holds 80 * 25 = 2000 cells of two bytes, the character first and its attribute
  // after it. Cell 81 is thus at offset 162, and stepping by two skips the attributes that would
  // break up the message.
  for (uint16_t cell = 0; cell < 2000; ++cell) screen += static_cast<char>(pc::peek8(pc::farptr(0xB800, cell * 2)));
  EXPECT_NE(screen.find("DEFAULT.trk FILE ERROR"), std::string::npos);
}

TEST_F(GameRun, ASoundDriverThatDoesNotStartEndsWithCodeOneAndPutsTheMachineBack) {
  // The file pc15.drv is still there but names a driver that does not start. That ends with code
  // 1, unlike a missing file, which is fatal with code 3.
  drivers("xx99");
  pc::scopedmachine machine(options());
  const pc::farptr keyboard = pc::getvector(0x09), timer = pc::getvector(0x08);
  EXPECT_EQ(run(machine), 1);
  EXPECT_EQ(pc::getvector(0x09), keyboard);
  EXPECT_EQ(pc::getvector(0x08), timer);
  EXPECT_EQ(pc::peek8(pc::farptr(pc::biosdata, pc::bda::videomode)), 3);
}

TEST_F(GameRun, AMissingSoundDriverIsFatal) {
  fs::remove(folder / "pc15.drv");
  const std::string script = "wait 100\nkey Enter\n";
  write("keys.txt", reinterpret_cast<const uint8_t*>(script.data()), script.size());
  pc::machineoptions o = options();
  o.script = (folder / "keys.txt").string();
  pc::scopedmachine machine(o);
  EXPECT_EQ(run(machine), 3);
}

// Each case writes a recording driver under the file name its switch should lead to, before the
// machine is built. It calls gamestartup instead of main, so the settings and sound flags can be
// read while the game is still up.
TEST_F(GameRun, TheSwitchesPickTheDriverAndNoSoundStartsSilent) {
  const struct {
    std::vector<std::string> arguments;
    const char* file;
    const char* prefix;
    uint8_t on;
  } cases[] = {{{"/spc"}, "pc15.drv", "pc", 1},
               {{"/sSB"}, "ad15.drv", "ad", 1},
               {{"/spc", "/ns"}, "pc15.drv", "pc", 0},
               {{"/smt"}, "mt15.drv", "mt", 1}};  // a new machine is a new program: no /ns now
  for (const auto& c : cases) {
    const std::string text = pc::sound::driverfile("rec1");
    write(c.file, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    pc::scopedmachine machine(options());
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.begin(), "vortag");
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    gamestartup(static_cast<int>(argv.size()), argv.data());
    // Measured on this machine, the screen and rectangles take no time.
    EXPECT_EQ(performance().detail, 0);
    // The same result as the {0, 0, 0} case of the SpeedTest table.
    EXPECT_EQ(performance().tickrate, 20);
    EXPECT_EQ(performance().partialupdate, 1);
    EXPECT_STREQ(engine::sound::driverprefix(), c.prefix);
    EXPECT_EQ(engine::sound::flags().swSong, c.on);
    EXPECT_EQ(engine::sound::flags().swSFX, c.on);
    // Without main, nothing else here undoes the startup, so the exit list is run by hand while
    // its machine still exists.
    engine::exitlist::runexitlist();
  }
}

}  // namespace
