/*
 * Checks what happens when a disk, a file or the drive is not ready: a box comes up, waits for a
 * key, and the load is tried again. A test that needs the box boots the machine again with a
 * script of waits, keys and named screen shots, then makes one call that blocks. Meanwhile a timer
 * routine can write the awaited file into the test's folder, so that a later try finds it. Picture
 * sums from before, during and after the call show that the box appeared and, where checked, that
 * the screen came back.
 */
#include "engine/loading.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/exitlist.h"
#include "engine/files.h"
#include "engine/memory.h"
#include "engine/shapes3d.h"
#include "engine/texts.h"
#include "engine/timer.h"
#include "platform/dos.h"
#include "platform/input.h"
#include "platform/machine.h"
#include "tests/engine/stage.h"

namespace enginetest {
namespace {

using namespace engine::loading;

// A file that turns up while the game waits (the player put the disk in):
// written by a timer routine once the clock reaches its time.
struct arrival {
  // An empty path means that nothing is due.
  fs::path file;
  uint32_t at = 0;
} arriving;

// Runs from the timer while the load under test blocks the main code. Clearing the path makes it
// write the file only once.
void arrive() {
  if (arriving.file.empty() || engine::timer::readticks() < arriving.at) return;
  std::ofstream(arriving.file) << "on the disk now";
  arriving.file.clear();
}

class Loading : public Stage {
 protected:
  void SetUp() override {
    folder = ownfolder();
    boot("", folder);
    arriving = {};
  }
  void TearDown() override { engine::timer::removetimerroutine(arrive); }
  void arrivelater(const char* name, uint32_t ticks) {
    // The stored time is absolute: with the counter at 5 and a delay of 40, the file is written at
    // tick 45 or later.
    arriving = {folder / name, engine::timer::readticks() + ticks};
    engine::timer::addtimerroutine(arrive);
  }
  fs::path folder;
};

TEST_F(Loading, WithEveryDiskInTheFolderNoDiskIsAskedFor) {
  for (const char* marker : {"setup.exe", "zrtitl.pvs", "tedit.res", "opp1.res"}) std::ofstream(folder / marker) << "x";
  // An unchanged tick count shows that none of the four calls waited, not even for a box that was
  // taken away again.
  const uint32_t screen = screensum(), start = engine::timer::readticks();
  for (int disk = 1; disk <= 4; ++disk) askdisk(disk);
  EXPECT_EQ(screensum(), screen);
  EXPECT_EQ(engine::timer::readticks(), start);
}

TEST_F(Loading, TheDiskPromptComesBackUntilItsMarkerIsThere) {
  boot("wait 30\nshot asked\nkey Enter\nwait 30\nshot again\nkey Enter\n", folder);
  const uint32_t screen = screensum();
  // The marker has to come between the two Enters: the first must still find it missing, so that
  // the prompt returns, and the second must find it.
  arrivelater("opp1.res", 40);
  askdisk(4);
  EXPECT_NE(shotsum("asked"), screen);
  EXPECT_EQ(shotsum("again"), shotsum("asked"));
  EXPECT_EQ(screensum(), screen);
}

TEST_F(Loading, AFileThatComesAfterTheBoxLoadsAsIfNothingHappened) {
  boot("wait 30\nshot box\nkey Enter\n", folder);
  const uint32_t screen = screensum();
  // The file is absent at the first try and due well before the scripted Enter, so the first retry
  // succeeds.
  arrivelater("late.dat", 10);
  const pc::farptr block = loadwithretry(plainfile, "late.dat");
  ASSERT_FALSE(block.isnull());
  EXPECT_EQ(pc::peekstring(block, 15), "on the disk now");
  EXPECT_NE(shotsum("box"), screen);
  EXPECT_EQ(screensum(), screen);
}

// 3D shape files wait through the same box, whatever the caller's ask flag.
TEST_F(Loading, A3dShapeFileThatComesAfterTheBoxLoadsAsIfNothingHappened) {
  boot("wait 30\nshot box\nkey Enter\n", folder);
  const uint32_t screen = screensum();
  setaskflag(true);
  arrivelater("late.3sh", 10);
  const pc::farptr block = engine::shapes3d::open3dshapes("late");
  ASSERT_FALSE(block.isnull());
  EXPECT_EQ(pc::peekstring(block, 15), "on the disk now");
  EXPECT_NE(shotsum("box"), screen);
  EXPECT_EQ(screensum(), screen);
  EXPECT_TRUE(askflag());
  setaskflag(false);
}

TEST_F(Loading, TheQuitKeysWorkInsideTheBox) {
  boot("wait 30\npress Ctrl\nkey q\nrelease Ctrl\nwait 30\nkey y\n", folder);
  try {
    // The quit leaves the blocked load by an exception, so the line after this call is reached
    // only if the load returns.
    loadwithretry(plainfile, "never.dat");
    ADD_FAILURE() << "the load returned";
  } catch (const pc::programexit& end) {
    EXPECT_EQ(end.code, 0);
  }
}

TEST_F(Loading, TheKindsWithoutRetryNeverShowTheBox) {
  const uint32_t screen = screensum();
  EXPECT_TRUE(loadwithretry(plainonce, "absent.res").isnull());
  EXPECT_TRUE(loadwithretry(packedonce, "absent.pre").isnull());
  uint8_t room[16];
  EXPECT_TRUE(loadintowithretry(intoaddressonce, "absent.dat", pc::farptr(0x9000, 0), sizeof room).isnull());
  EXPECT_EQ(screensum(), screen);
}

TEST_F(Loading, AResourceIsAskedForUntilItLoads) {
  boot("wait 30\nshot box\nkey Enter\n", folder);
  const uint32_t screen = screensum();
  arrivelater("late.res", 10);
  EXPECT_FALSE(engine::texts::openresource("late").isnull());
  EXPECT_NE(shotsum("box"), screen);
}

TEST_F(Loading, ADriveThatIsNotReadyIsRetriedThroughTheBox) {
  boot("wait 30\nshot notready\nkey Enter\n", folder);
  const uint32_t screen = screensum();
  std::ofstream(folder / "here.dat") << "read at last";
  // Just one disk error is injected: the first try fails although the file exists, and the try
  // after Enter reads it.
  pc::injectdiskerrors(1);
  const pc::farptr block = engine::files::loadfilequiet("here.dat");
  ASSERT_FALSE(block.isnull());
  EXPECT_EQ(pc::peekstring(block, 12), "read at last");
  EXPECT_NE(shotsum("notready"), screen);
}

TEST_F(Loading, IgnoringAFailedWriteFailsTheSaveInsteadOfLosingIt) {
  // The question box: Right to "Ignore", Enter.
  boot("wait 30\nkey Right\nkey Enter\n", folder);
  setaskflag(true);
  pc::injectdiskerrors(1);
  const uint8_t data[4] = {1, 2, 3, 4};
  const pc::farptr at(0x9000, 0);
  pc::write(at, data, sizeof data);
  EXPECT_NE(engine::files::savefile("kept.dat", at, sizeof data), 0) << "the caller sees the failure";
  setaskflag(false);
  EXPECT_FALSE(fs::exists(folder / "kept.dat"));
}

TEST_F(Loading, BeforeAnyBoxCanBeShownAMissingFileIsFatal) {
  // Without the main resource no box can be built, so the load cannot ask and ends the program
  // instead.
  engine::texts::setmainresource({});
  pc::presskey(pc::keynamed("Enter"));  // for the fatal error's wait
  try {
    loadwithretry(plainfile, "absent.dat");
    ADD_FAILURE() << "returned";
  } catch (const pc::programexit& end) {
    EXPECT_EQ(end.code, 3);
  }
  EXPECT_EQ(criticalerror(), 3) << "a critical error then fails the call";
}

}  // namespace
}  // namespace enginetest
