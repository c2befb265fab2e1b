/*
 * Drives a machine without a display from an input script and checks what a program then sees
 * through the BIOS, the mouse driver, the game port and the shots folder. Script lines take effect
 * while the program waits for a key, idles or reaches a safe point, so the tests make such calls
 * before they look. The later tests pass whole main functions to pc::run, with the backend chosen
 * by an environment variable, and compare exit codes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/input.h"
#include "platform/video.h"
#include "tests/platform/fixture.h"

namespace {

uint16_t biosread() {
  pc::regs r;
  r.ah = 0;
  pc::intr(0x16, r);
  return r.ax;
}

pc::regs mouse() {
  pc::regs r;
  r.ax = 3;
  pc::intr(0x33, r);
  return r;
}

}  // namespace

class headlesstest : public machinetest {
 protected:
  // Replaces the machine that SetUp booted. A bad script line throws out of boot, so the caller
  // sees the error here and not at a later read.
  void runscript(const std::string& text) {
    std::filesystem::path file = folder / "input.txt";
    std::ofstream(file) << text;
    pc::machineoptions options;
    options.script = file.string();
    options.shots = folder;
    boot(options);
  }
};

TEST_F(headlesstest, ScriptFeedsKeysAtTheirTimes) {
  runscript(
      "# a comment\n"
      "wait 100\n"
      "key Enter\n"
      "type Go!\n"
      "wait 1\n"
      "mouse 30 40\n"
      "mousedown left\n");
  // The high byte is the scan code and the low byte the character: 1Ch and 0Dh for Enter. This
  // read waits out the script's first line.
  EXPECT_EQ(biosread(), 0x1C0D);
  EXPECT_GE(pc::clockticks(), pc::timerinputhz);  // not before the wait is over
  EXPECT_EQ(biosread(), 0x2247);
  EXPECT_EQ(biosread(), 0x186F);
  EXPECT_EQ(biosread(), 0x0221);
  for (int i = 0; i < 5; ++i) pc::idle();  // the mouse line comes after the typing
  pc::regs r = mouse();
  EXPECT_EQ(r.cx, 30);
  EXPECT_EQ(r.dx, 40);
  EXPECT_EQ(r.bx, 1);
}

TEST_F(headlesstest, ShotWritesThePngIntoTheShotsFolder) {
  runscript("wait 1\nshot title\n");
  for (int i = 0; i < 5; ++i) pc::idle();
  EXPECT_TRUE(std::filesystem::exists(folder / "title.png"));
}

TEST_F(headlesstest, JoystickLines) {
  runscript("joystick x 120\njoybutton 2 down\n");
  // Neither script line has a wait before it, so one safe point is enough to apply both.
  pc::safepoint();
  pc::outb(0x201, 0);
  int polls = 0;
  while (pc::inb(0x201) & 1) ++polls;
  EXPECT_EQ(polls, 120);
  // Button 2 pulls bit 5 low while bit 4 stays high, which leaves 10h under the mask.
  EXPECT_EQ(pc::inb(0x201) & 0x30, 0x10);
}

TEST_F(headlesstest, BadLinesAreReportedWithTheirNumber) {
  struct bad {
    std::string script;
    std::string message;
  };
  const bad bads[] = {
      {"wait 1\nfly away\n", "script line 2: unknown command \"fly\""},
      {"press Hyper\n", "script line 1: unknown key \"Hyper\""},
      {"click middle\n", "script line 1: mouse button must be left or right"},
      {"wait soon\n", "script line 1: expected a number"},
      {"joystick z 3\n", "script line 1: joystick axis must be x or y"},
      {"shot ../../title\n", "script line 1: a shot's name is a file name"},
      {"wait 1\nshot shots\\title\n", "script line 2: a shot's name is a file name"},
  };
  for (const auto& b : bads) {
    SCOPED_TRACE(b.script);
    try {
      runscript(b.script);
      // FAIL returns from the test and does not throw, so the catch below cannot swallow it.
      FAIL();
    } catch (const std::runtime_error& error) {
      // Only the start is compared, so a message may go on after the expected text.
      EXPECT_EQ(std::string(error.what()).substr(0, b.message.size()), b.message);
    }
  }
}

namespace {

int returnsfive(int, char**) { return 5; }
int terminatesseven(int, char**) { pc::terminate(7); }
int faults(int, char**) {
  // FFFF:0010 wraps to linear 0, and the length is one byte more than the whole megabyte, so the
  // call faults wherever it starts.
  pc::bytes(pc::farptr(0xFFFF, 0x0010), 0x100001);
  return 0;
}
int aborts(int, char**) { pc::abortprogram(); }

}  // namespace

TEST(programentry, EndsBecomeExitCodes) {
  setenv("VORTAG_BACKEND", "headless", 1);
  struct program {
    int (*main)(int, char**);
    int code;
  };
  const program programs[] = {{returnsfive, 5}, {terminatesseven, 7}, {faults, 3}};
  for (const auto& p : programs) EXPECT_EQ(pc::run(0, nullptr, p.main), p.code);
  testing::internal::CaptureStdout();
  EXPECT_EQ(pc::run(0, nullptr, aborts), 3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nAbnormal program termination\n");
  // An unknown backend name gives 3 and not the program's own 5. The variable belongs to the whole
  // process, so it is set back afterwards.
  setenv("VORTAG_BACKEND", "teletype", 1);
  EXPECT_EQ(pc::run(0, nullptr, returnsfive), 3);
  setenv("VORTAG_BACKEND", "headless", 1);
}

// A program that runs headless needs no display library: SDL is opened only
// when the SDL backend is chosen, so none of it is in the process.
TEST(programentry, HeadlessRunsLoadNoDisplayLibrary) {
  setenv("VORTAG_BACKEND", "headless", 1);
  EXPECT_EQ(pc::run(0, nullptr, returnsfive), 5);
  // The maps cover the whole process, so a library loaded by an earlier test would show up here
  // too.
  std::ifstream maps("/proc/self/maps");
  ASSERT_TRUE(maps) << "no /proc/self/maps";
  std::string line;
  while (std::getline(maps, line)) EXPECT_EQ(line.find("libSDL2"), std::string::npos) << line;
}
