// The configuration file: reading, defaults, and the exact lines written back.
#include <gtest/gtest.h>

#include <cerrno>

#include "garage/config.h"
#include "garage/files.h"
#include "tests/garage/carfiles.h"

namespace garagetest {
namespace {

using garage::config;

// Runs each test inside a folder of its own, where "bxyd.cfg" lives.
class configfile : public testing::Test {
 protected:
  // The program opens "bxyd.cfg" by its bare name, so the working directory decides which file it
  // reads and writes.
  void SetUp() override {
    previous = fs::current_path();
    fs::current_path(folder.path);
  }
  // Runs before the members are destroyed, so the process has left the folder by the time it is
  // deleted.
  void TearDown() override {
    garage::failwritesafter(-1, 0);
    fs::current_path(previous);
  }
  void load(const std::string& text) {
    writetext("bxyd.cfg", text);
    garage::loadconfig();
  }
  tempfolder folder;
  fs::path previous;
};

TEST_F(configfile, aMissingFileLeavesTheDefaults) {
  // config() outlives a single test, so loadconfig itself has to set the defaults again even when
  // there is no file to read.
  garage::loadconfig();
  EXPECT_EQ(config().gamedir, ".");
  EXPECT_EQ(config().garagedir, "garage");
  EXPECT_EQ(config().lockedlist, "coun");
  EXPECT_TRUE(config().grouplist.empty());
}

TEST_F(configfile, rootInUpperCaseKeepsTheFoldersCase) {
  // The keyword is matched in any case, and the blanks and the carriage return around the value
  // go, but the value's own case stays.
  load("  ROOT  =  C:/Games/VORTAG  \r\n");
  EXPECT_EQ(config().gamedir, "C:/Games/VORTAG");
  EXPECT_EQ(config().garagedir, "garage");
  EXPECT_EQ(config().lockedlist, "coun");
}

TEST_F(configfile, groupNamesAndListsAreTrimmedAndLowerCased) {
  // The colon divides name from cars, and blanks inside the name are kept. An empty "locked="
  // replaces the default "coun" instead of leaving it.
  load("group=  My Fast :  PMIN, Jagu \nlocked=\n");
  ASSERT_EQ(config().grouplist.size(), 1u);
  EXPECT_EQ(config().grouplist[0].name, "my fast");
  EXPECT_EQ(config().grouplist[0].cars, "pmin, jagu");
  EXPECT_EQ(config().lockedlist, "");
}

TEST_F(configfile, laterLinesOverrideAndBadLinesAreIgnored) {
  // "vortag" and "root" set the same field, and the later one wins, while group lines add up. Only
  // the first equals sign divides a line, so "x=y" survives as a list; a group with no cars is
  // still accepted.
  load("vortag=one\nno equals sign\ncolour=red\ngroup=nocolon\nlocked=ABCD,Coun\n"
       "root=two\ngarage=g1\ngarage=g2\ngroup=a:x=y\ngroup=b:\n");
  EXPECT_EQ(config().gamedir, "two");
  EXPECT_EQ(config().garagedir, "g2");
  EXPECT_EQ(config().lockedlist, "abcd,coun");
  ASSERT_EQ(config().grouplist.size(), 2u);
  EXPECT_EQ(config().grouplist[0].cars, "x=y");
  EXPECT_EQ(config().grouplist[1].name, "b");
}

TEST_F(configfile, saveWritesTheFourKindsOfLineAndRootBecomesVortag) {
  load("root=/games/vortag\ngarage=Parked\nlocked=coun,abcd\ngroup=fast:pmin,fgto\ngroup=old:abcd\n");
  ASSERT_TRUE(garage::saveconfig());
  EXPECT_EQ(readtext("bxyd.cfg"),
            "vortag=/games/vortag\ngarage=Parked\nlocked=coun,abcd\ngroup=fast:pmin,fgto\ngroup=old:abcd\n");
  // A copy is needed, because loading overwrites config().
  garage::garageconfig saved = config();
  garage::loadconfig();
  EXPECT_EQ(config().gamedir, saved.gamedir);
  EXPECT_EQ(config().lockedlist, saved.lockedlist);
  ASSERT_EQ(config().grouplist.size(), 2u);
  EXPECT_EQ(config().grouplist[1].name, "old");
  EXPECT_FALSE(fs::exists("bxyd.cfg.new"));
}

// With no groups there is no group line at all, not an empty one.
TEST_F(configfile, defaultsAreWrittenAsThreeLines) {
  garage::loadconfig();
  ASSERT_TRUE(garage::saveconfig());
  EXPECT_EQ(readtext("bxyd.cfg"), "vortag=.\ngarage=garage\nlocked=coun\n");
}

TEST_F(configfile, aFailedWriteIsReportedAndKeepsTheOldFile) {
  const std::string old = "vortag=.\ngarage=garage\nlocked=coun\ngroup=fast:pmin\n";
  load(old);
  // Makes the new contents differ from the old, otherwise an unchanged file would prove nothing.
  config().grouplist.clear();
  // Zero allowed writes make the very first one fail.
  garage::failwritesafter(0, ENOSPC);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(garage::saveconfig());
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "Error: could not write bxyd.cfg: No space left on device\n");
  EXPECT_EQ(readtext("bxyd.cfg"), old);
  EXPECT_FALSE(fs::exists("bxyd.cfg.new"));
}

TEST_F(configfile, noMoreThanFiftyGroupsAreRead) {
  std::string text;
  // Two groups over the limit: the first fifty stay, and the warning appears once, not once for
  // each extra group.
  for (int i = 1; i <= 52; ++i) text += "group=g" + std::to_string(i) + ":abcd\n";
  testing::internal::CaptureStdout();
  load(text);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(config().grouplist.size(), garage::grouplimit);
  EXPECT_EQ(config().grouplist.back().name, "g50");
  EXPECT_EQ(printed, "Warning: bxyd.cfg holds more than 50 groups; the rest are left out\n");
}

}  // namespace
}  // namespace garagetest
