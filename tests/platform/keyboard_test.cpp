/*
 * Presses keys and follows them to whichever handler holds interrupt 09h: a game's own, which
 * reads raw codes from port 60h, or the BIOS one, whose keys and shift flags come back through
 * interrupt 16h. Codes arrive as the machine runs, so the tests pass safe points or idle before
 * comparing. The game handler collects its codes in a vector shared by the tests and emptied
 * before each one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/input.h"
#include "tests/platform/fixture.h"

namespace {

std::vector<uint8_t> received;

// A game's keyboard handler: read the code, acknowledge, end the interrupt.
void gamekeyboard(pc::regs&) {
  received.push_back(pc::inb(0x60));
  uint8_t control = pc::inb(0x61);
  // Raising bit 7 and then writing the old value back is the acknowledgement; the other bits of
  // the port keep their state.
  pc::outb(0x61, control | 0x80);
  pc::outb(0x61, control);
  pc::outb(0x20, 0x20);
}

uint16_t biosread() {
  pc::regs r;
  r.ah = 0;
  pc::intr(0x16, r);
  return r.ax;
}

// Function 01h only looks: the zero flag means no key, and a waiting key stays in the buffer for
// biosread to take.
bool bioswaiting() {
  pc::regs r;
  r.ah = 1;
  pc::intr(0x16, r);
  return !r.zero;
}

}  // namespace

class keyboardtest : public machinetest {
 protected:
  void SetUp() override {
    machinetest::SetUp();
    received.clear();
  }
};

TEST_F(keyboardtest, KeysSendSetOneMakeAndBreakCodes) {
  struct key {
    const char* name;
    std::vector<uint8_t> codes;  // press, then release
  };
  // A release code is the press code plus 80h, as 1Eh becomes 9Eh, and the E0h prefix comes before
  // both.
  const key keys[] = {
      {"Esc", {0x01, 0x81}},
      {"a", {0x1E, 0x9E}},
      {"Enter", {0x1C, 0x9C}},
      {"Space", {0x39, 0xB9}},
      {"F10", {0x44, 0xC4}},
      {"Up", {0xE0, 0x48, 0xE0, 0xC8}},
      {"KP8", {0x48, 0xC8}},  // the keypad arrow comes without the prefix
      {"RCtrl", {0xE0, 0x1D, 0xE0, 0x9D}},
      {"KPEnter", {0xE0, 0x1C, 0xE0, 0x9C}},
  };
  pc::setvector(0x09, gamekeyboard);
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    received.clear();
    uint16_t code = pc::keynamed(k.name);
    ASSERT_NE(code, 0);
    pc::presskey(code);
    pc::releasekey(code);
    // Eight rounds leave room for the longest sequence here, four bytes.
    for (int i = 0; i < 8; ++i) pc::safepoint();
    EXPECT_EQ(received, k.codes);
  }
  EXPECT_EQ(pc::keynamed("nosuchkey"), 0);
}

TEST_F(keyboardtest, HeldKeyRepeatsAfterTheTypematicDelay) {
  pc::setvector(0x09, gamekeyboard);
  pc::presskey(pc::keynamed("a"));
  // Repeats at 0.5, 0.6, 0.7, 0.8, 0.9 and 1.0 s make six, and with the first make code the seven
  // expected below.
  uint64_t end = pc::clockticks() + pc::timerinputhz;  // one second held
  while (pc::clockticks() < end) pc::idle();
  pc::releasekey(pc::keynamed("a"));
  pc::safepoint();
  // The make code, repeats at 0.5 s and every 0.1 s up to the full second, the break.
  std::vector<uint8_t> expected(7, 0x1E);
  expected.push_back(0x9E);
  EXPECT_EQ(received, expected);
}

TEST_F(keyboardtest, BiosServiceWorksBeforeAndAfterAGameHandler) {
  pc::farptr bios = pc::getvector(0x09);
  pc::typetext("A1");
  EXPECT_EQ(biosread(), 0x1E41);  // Shift+a
  EXPECT_EQ(biosread(), 0x0231);

  pc::setvector(0x09, gamekeyboard);
  pc::typetext("b");
  // The game handler does not pass codes on, so both reach the vector and the BIOS buffer stays
  // empty.
  for (int i = 0; i < 4; ++i) pc::safepoint();
  EXPECT_FALSE(bioswaiting());
  EXPECT_EQ(received, (std::vector<uint8_t>{0x30, 0xB0}));

  pc::setvector(0x09, bios);
  pc::presskey(pc::keynamed("Esc"));
  EXPECT_TRUE(bioswaiting());
  EXPECT_EQ(biosread(), 0x011B);
  EXPECT_FALSE(bioswaiting());
}

TEST_F(keyboardtest, BiosKeepsTheShiftFlags) {
  struct step {
    const char* key;
    bool press;
    uint8_t flags;
  };
  // Each row builds on the flags left by the one before. The shifts, Ctrl and Alt count while
  // held, but CapsLock flips 40h on a press and ignores the release: 09h, 49h, 49h, 09h.
  const step steps[] = {
      {"LShift", true, 0x02}, {"Ctrl", true, 0x06},  {"RShift", true, 0x07},
      {"LShift", false, 0x05}, {"Ctrl", false, 0x01}, {"Alt", true, 0x09},
      {"CapsLock", true, 0x49}, {"CapsLock", false, 0x49}, {"CapsLock", true, 0x09},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.key);
    uint16_t key = pc::keynamed(s.key);
    s.press ? pc::presskey(key) : pc::releasekey(key);
    for (int i = 0; i < 3; ++i) pc::safepoint();
    pc::regs r;
    r.ah = 2;
    pc::intr(0x16, r);
    EXPECT_EQ(r.al, s.flags);
    EXPECT_EQ(pc::peek8(pc::farptr(pc::biosdata, pc::bda::keyboardflags)), s.flags);
  }
}

TEST_F(keyboardtest, WaitForAKeyEndsWhenTheScriptHasNoneLeft) {
  makefile("script.txt", "type x\n");
  pc::machineoptions options;
  options.script = (folder / "script.txt").string();
  boot(options);
  EXPECT_EQ(biosread(), 0x2D78);
  EXPECT_THROW(biosread(), pc::programexit);  // instead of waiting forever
  // The wait gives up only after more than an hour on the emulated clock.
  EXPECT_GT(pc::clockticks(), uint64_t{3600} * pc::timerinputhz);
}
