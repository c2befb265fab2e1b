// Car lists and moves. Every move, failed or not, must leave each
// file of each car in exactly one of the two folders, byte for byte.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "garage/cars.h"
#include "garage/config.h"
#include "garage/files.h"
#include "garage/inventory.h"
#include "tests/garage/carfiles.h"

namespace garagetest {
namespace {

using garage::movecar;
using garage::resolvecars;

constexpr int park = garage::parkdirection;
constexpr int retrieve = 1;

// Starts each test with three cars in the game folder and two in the garage, one of them ("coun")
// locked, and with the program's lists already filled from disk.
class cars : public testing::Test {
 protected:
  void SetUp() override {
    game = root.path / "game";
    garagefolder = root.path / "garage";
    fs::create_directory(game);
    fs::create_directory(garagefolder);
    makecar(game, "abcd", "Alpha Bravo");
    makecar(game, "pmin", "Porsche Mini", variant::packed);
    makecar(game, "coun", "Countach");
    makecar(garagefolder, "fgto", "Ferrari GTO", variant::packed);
    makecar(garagefolder, "pcar", "Pace Car");
    configure(game.string(), garagefolder.string());
  }
  // These switches are not part of the fixture object, so a setting left on would reach into the
  // next test.
  void TearDown() override {
    garage::failwritesafter(-1, 0);
    garage::simulateotherfilesystem(false);
  }
  // Replaces the whole configuration, then scans, then reads the names, since names are read into
  // the entries that the scan found. A test that adds car files or changes a folder calls it
  // again, so that the lists match the disk.
  void configure(const std::string& gamedir, const std::string& garagedir) {
    // "#self" names itself twice, to show that expanding a group comes to an end.
    garage::config() = {gamedir, garagedir, "coun", {{"fast", "pmin,fgto"}, {"twice", "abcd,abcd"},
                                                       {"mixed", "coun, abcd,pmin"}, {"self", "#self,#self"}}};
    garage::scancars();
    for (auto& car : garage::gamecars()) garage::readcarname(car, gamedir);
    for (auto& car : garage::garagecars()) garage::readcarname(car, garagedir);
  }
  std::vector<std::string> ids(const std::vector<garage::carentry>& list) {
    std::vector<std::string> result;
    for (auto& car : list) result.push_back(car.id);
    return result;
  }
  // movecar with its printed lines.
  int move(const std::string& given, int direction, std::string& printed) {
    testing::internal::CaptureStdout();
    int result = movecar(given, direction);
    printed = testing::internal::GetCapturedStdout();
    return result;
  }
  // googletest builds a new fixture object for each test, so no files carry over from one test to
  // another.
  tempfolder root;
  fs::path game, garagefolder;
};

TEST_F(cars, carListsResolveToIdLists) {
  // Cars in the game folder come before those in the garage, as "p*" shows. Patterns also match
  // names: "*ar*" finds fgto through "Ferrari GTO". A single unknown id passes through unchanged,
  // but unknown ids in a comma list are dropped. Such a list also loses its duplicates, while a
  // group's text keeps them.
  const std::pair<const char*, const char*> table[] = {
      {"ABCD", "abcd"},           {"zzzz", "zzzz"},           {"p*", "pmin,pcar"},
      {"*", "abcd,coun,pmin,fgto,pcar"}, {"*gto", "fgto"},    {"*ar*", "fgto,pcar"},
      {"porsche", "pmin"},        {"#FAST", "pmin,fgto"},     {"#twice", "abcd,abcd"},
      {"#nope", ""},              {"abcd,*cd,abcd", "abcd"},  {"pmin,p*", "pmin,pcar"},
      {"nothing*", ""},           {"", ""},                   {"**", ""},
      {"zq,,zx", ""}
  };
  for (auto& [given, expected] : table) EXPECT_EQ(resolvecars(given), expected) << given;
}

TEST_F(cars, aParkedCarMovesWholeAndItsEntryFollows) {
  filemap before = together(game, garagefolder);
  EXPECT_EQ(movecar("ABCD", park), garage::moved);
  EXPECT_EQ(ids(garage::gamecars()), (std::vector<std::string>{"coun", "pmin"}));
  // The parked car goes to the end of the list and is not sorted in: abcd stands behind pcar.
  EXPECT_EQ(ids(garage::garagecars()), (std::vector<std::string>{"fgto", "pcar", "abcd"}));
  EXPECT_TRUE(fs::exists(garagefolder / "carabcd.res"));
  expectallonce(before, game, garagefolder);
  // The way back must restore the first state exactly, so the stricter check applies here.
  EXPECT_EQ(movecar("abcd", retrieve), garage::moved);
  expectunchanged(before, game, garagefolder);
}

TEST_F(cars, lockedAndUnknownCarsAndGroupsAreRefused) {
  filemap before = together(game, garagefolder);
  EXPECT_EQ(movecar("coun", park), garage::locked);
  EXPECT_EQ(movecar("zzzz", park), garage::notfound);
  // fgto exists, but it is already in the garage; parking looks for cars in the game folder only.
  EXPECT_EQ(movecar("fgto", park), garage::notfound);
  EXPECT_EQ(movecar("#nope", park), garage::notfound);
  EXPECT_EQ(movecar("", park), garage::notfound);
  // A group that leads back to itself counts as a partial failure, unlike the unknown group above,
  // which is not found.
  EXPECT_EQ(movecar("#self", park), garage::somefailed);
  expectunchanged(before, game, garagefolder);
}

TEST_F(cars, aGroupWithALockedCarMovesTheOthersAndSaysSome) {
  filemap before = together(game, garagefolder);
  EXPECT_EQ(movecar("#mixed", park), garage::somefailed);
  // The locked car comes first in the group, so this also shows that a refusal does not stop the
  // cars after it.
  EXPECT_EQ(ids(garage::gamecars()), (std::vector<std::string>{"coun"}));
  expectallonce(before, game, garagefolder);
  EXPECT_EQ(movecar("abcd,pmin", retrieve), garage::moved);
  expectunchanged(before, game, garagefolder);
}

// A write that fails after each possible number of blocks (a full disk):
// the car stays whole where it was and the failure is reported, until the
// disk has room for all of it.
TEST_F(cars, aFullDiskLeavesTheCarWhereItWas) {
  // Forces the copying path. A rename within one file system writes no file data, so the failing
  // write would never be reached.
  garage::simulateotherfilesystem(true);
  filemap before = together(game, garagefolder);
  int writes = 0;
  for (;; ++writes) {
    // Ends the loop should the move never succeed.
    ASSERT_LT(writes, 100);
    garage::failwritesafter(writes, ENOSPC);
    std::string printed;
    int result = move("abcd", park, printed);
    if (result == garage::moved) break;
    EXPECT_EQ(result, garage::movefailed) << writes;
    EXPECT_NE(printed.find("No space left on device"), std::string::npos) << printed;
    expectunchanged(before, game, garagefolder);
    // The lists in memory must agree with the disk after a failure: abcd is still first in the
    // game list and absent from the garage list.
    EXPECT_EQ(garage::findcar(garage::gamecars(), "abcd"), 0);
    EXPECT_EQ(garage::findcar(garage::garagecars(), "abcd"), -1);
  }
  // The resource is 38 + 776 + 12 + 5 + 25 = 856 bytes, so 2 blocks; the others are 1597, 1694 and
  // 1791 bytes, so 4 each. With 13 writes allowed, the very last block still fails.
  EXPECT_EQ(writes, 14);  // the four files take 2 + 4 + 4 + 4 blocks
  expectallonce(before, game, garagefolder);
}

TEST_F(cars, copyingBetweenFileSystemsKeepsEveryByte) {
  tempfolder other("/dev/shm");
  struct stat here {}, there {};
  ::stat(game.c_str(), &here);
  ::stat(other.path.c_str(), &there);
  // Only two different devices make the move cross a real file system border, which the simulated
  // switch merely imitates.
  if (here.st_dev == there.st_dev) GTEST_SKIP() << "/dev/shm is on the same file system";
  configure(game.string(), other.path.string());
  filemap before = together(game, other.path);
  EXPECT_EQ(movecar("pmin", park), garage::moved);
  expectallonce(before, game, other.path);
}

TEST_F(cars, aFileOfTheSameNameInTheDestinationIsNotReplaced) {
  // Only one of the car's four files clashes, so the check below also proves that the other three
  // did not go ahead without it.
  writefile(garagefolder / "qxabcd.3sh", {'k', 'e', 'e', 'p'});
  configure(game.string(), garagefolder.string());
  filemap before = together(game, garagefolder);
  // Both ways of moving need the check: a plain rename would silently replace the existing file.
  for (bool copying : {false, true}) {
    garage::simulateotherfilesystem(copying);
    std::string printed;
    EXPECT_EQ(move("abcd", park, printed), garage::movefailed);
    EXPECT_EQ(printed, "Cannot move ABCD: qxabcd.3sh already exists in " + garagefolder.string() + "\n");
    expectunchanged(before, game, garagefolder);
  }
}

// Two names for one kind of file (a case variant) fill one slot: the car
// would leave a file behind, so it is not moved.
TEST_F(cars, aCarWithTwoFilesOfOneKindStays) {
  // Needs a file system that tells upper from lower case; elsewhere this would overwrite
  // qxabcd.3sh and leave just one file.
  writefile(game / "QXABCD.3SH", {'t', 'w', 'o'});
  configure(game.string(), garagefolder.string());
  filemap before = together(game, garagefolder);
  std::string printed;
  EXPECT_EQ(move("abcd", park, printed), garage::movefailed);
  EXPECT_EQ(printed, "Cannot move ABCD: " + game.string() + " holds two files of the same kind for it\n");
  expectunchanged(before, game, garagefolder);
}

// One folder under two names is never copied onto itself.
TEST_F(cars, theSameFolderUnderTwoNamesMovesNothing) {
  fs::create_directory_symlink(game, root.path / "link");
  fs::path previous = fs::current_path();
  // The folder names below are relative, so they depend on the working directory. The checks in
  // the loop are EXPECT, not ASSERT, so that a failure still reaches the line that puts the
  // directory back.
  fs::current_path(root.path);
  filemap before = snapshot(game);
  // Each pair differs as text but leads to one folder. In "link/../game" the link leads into game,
  // ".." goes up to the root folder, and "game" leads down again.
  for (auto [gamedir, garagedir] : {std::pair{"game", "game/"}, {"game", "./game"}, {"game", "link"},
                                    {"link/../game", "game"}}) {
    configure(gamedir, garagedir);
    for (bool copying : {false, true}) {
      garage::simulateotherfilesystem(copying);
      std::string printed;
      EXPECT_EQ(move("abcd", park, printed), garage::movefailed) << gamedir << " " << garagedir;
      EXPECT_EQ(printed, "Cannot move ABCD: the Vortag and garage directories are the same folder\n");
      EXPECT_EQ(snapshot(game), before);
    }
  }
  fs::current_path(previous);
}

TEST_F(cars, aFullDestinationListRefusesTheMoveBeforeAnyFileIsTouched) {
  // A single shape file is enough to make a car. Ids c100 to c195 add 96 to the three present,
  // giving 99, one below the limit.
  for (int i = 0; i < 96; ++i) writefile(game / ("qxc" + std::to_string(100 + i) + ".3sh"), {0});
  configure(game.string(), garagefolder.string());
  ASSERT_EQ(garage::gamecars().size(), garage::gamecarlimit - 1);
  filemap before = together(game, garagefolder);
  // Takes the last free place, so the next car is the first to be refused.
  EXPECT_EQ(movecar("fgto", retrieve), garage::moved);
  std::string printed;
  EXPECT_EQ(move("pcar", retrieve, printed), garage::movefailed);
  EXPECT_EQ(printed, "Cannot move PCAR: " + game.string() + " already holds 100 cars\n");
  EXPECT_EQ(garage::gamecars().size(), garage::gamecarlimit);
  expectallonce(before, game, garagefolder);
}

// A folder the tool may not write to (permissions checked for real: the
// move runs in a child process as the user "nobody" when the tests run as
// root). Read-only destination: nothing can be placed. Read-only source: the
// placed copies are taken back because the originals cannot be deleted.
TEST_F(cars, aFolderThatCannotBeWrittenLeavesTheCarWhereItWas) {
  constexpr auto readonly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  // mkdtemp gives access to the owner alone. Without these rights the child, running as another
  // user, could not even reach the two folders, and the move would fail for the wrong reason.
  fs::permissions(root.path, readonly | fs::perms::owner_write);
  filemap before = together(game, garagefolder);
  for (bool copying : {false, true}) {
    for (const fs::path& locked : {garagefolder, game}) {
      // Undoes the lock of the previous round, so that exactly one folder is read-only at a time.
      fs::permissions(game, fs::perms::all);
      fs::permissions(garagefolder, fs::perms::all);
      fs::permissions(locked, readonly);
      garage::simulateotherfilesystem(copying);
      // Giving up root cannot be undone, hence a child. It also works on its own copy of the car
      // lists, so the parent's lists stay the same for each round.
      pid_t child = ::fork();
      if (child == 0) {
        // The group must change first, because after setuid the process no longer has the right to
        // do it. Root has to go since it ignores permission bits.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
        ::_exit(movecar("abcd", park));
      }
      // The move's result comes back as the exit status. The child leaves through _exit, which
      // runs no destructors, so it does not delete the folder that the parent still uses.
      int status = 0;
      ::waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == garage::movefailed) << locked << " " << copying;
      expectunchanged(before, game, garagefolder);
    }
  }
}

}  // namespace
}  // namespace garagetest
