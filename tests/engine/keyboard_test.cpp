#include "engine/keyboard.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>

#include "engine/exitlist.h"
#include "engine/timer.h"
#include "platform/input.h"
#include "tests/engine/fixture.h"

namespace {

using namespace engine::keyboard;

constexpr uint16_t shift = 0x2A, rightshift = 0x36, ctrl = 0x1D, alt = 0x38, capslock = 0x3A;

// Presses (or releases) the keys and lets the keyboard interrupt take them.
void press(std::initializer_list<uint16_t> keys) {
  for (uint16_t k : keys) pc::presskey(k);
  pc::safepoint();
}
void release(std::initializer_list<uint16_t> keys) {
  for (uint16_t k : keys) pc::releasekey(k);
  pc::safepoint();
}
void tap(uint16_t key) {
  press({key});
  release({key});
}

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    initkeyboard();
    flushkeys();  // the buffer outlives a machine
  }
  void TearDown() override { restorekeyboard(); }
  pc::scopedmachine machine;
};

TEST_F(Keyboard, TranslatesByTheHeldModifiers) {
  struct translation {
    std::initializer_list<uint16_t> held;
    uint16_t key;
    keycode expected;
  };
  const uint16_t up = pc::extendedkey | 0x48;
  const translation cases[] = {
      {{}, 0x1E, 'a'},
      {{shift}, 0x1E, 'A'},
      {{rightshift}, 0x02, '!'},
      {{capslock}, 0x1E, 'A'},
      {{capslock}, 0x02, '1'},  // Caps Lock held leaves the digits alone
      {{ctrl}, 0x1E, 0x01},
      {{alt}, 0x1E, 0x1E00},
      {{ctrl, alt}, 0x1E, 0x1E00},  // Alt wins over Ctrl
      {{shift, ctrl}, 0x1E, 0x01},  // Ctrl wins over Shift
      {{}, 0x3B, 0x3B00},           // F1
      {{alt}, 0x3B, 0x7800},
      {{shift}, 0x3B, 0x5400},
      {{capslock}, 0x3B, 0x5400},
      {{ctrl}, 0x3B, 0x5E00},
      {{alt}, 0x43, 0x8000},  // Alt+F9 and Alt+F10: codes from 80h stand for themselves
      {{alt}, 0x44, 0x8100},
      {{ctrl}, 0x32, 0x3200},  // Ctrl+M
      {{ctrl}, 0x03, 0},       // Ctrl+2
      {{ctrl}, 0x07, 0x1E},    // Ctrl+6
      {{ctrl}, 0x0E, 0x7F},    // Ctrl+Backspace
      {{ctrl}, 0x28, ','},     // Ctrl+quote
      {{shift}, 0x0F, 0x0F00},  // Shift+Tab
      {{alt}, 0x10, 0x1000},
      {{alt}, 0x1A, '{'},
      {{shift}, 0x28, '"'},
      {{}, 0x37, '*'},
      {{shift}, 0x37, 0},
      {{}, up, 0x4800},
      {{alt}, up, 0x4800},
      {{shift}, 0x4A, '-'},  // keypad minus
      {{}, 0x39, ' '},
      {{}, 0x01, 0x1B},
  };
  for (const translation& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << std::hex << c.key << " held " << c.held.size());
    press(c.held);
    tap(c.key);
    EXPECT_EQ(biosreadkey(), c.expected);
    release(c.held);
  }
}

TEST_F(Keyboard, KeyStatesFollowPressesAndReleases) {
  press({0x1E, shift});
  EXPECT_TRUE(keydown(0x1E));
  EXPECT_TRUE(keydown(shift));
  release({0x1E});
  EXPECT_FALSE(keydown(0x1E));
  EXPECT_TRUE(keydown(shift));
  release({shift});
  EXPECT_FALSE(keydown(shift));
  press({0x5D});  // beyond the table: counts as scan code 0
  EXPECT_TRUE(keydown(0));
  release({0x5D});
  EXPECT_FALSE(keydown(0));
  EXPECT_FALSE(keydown(200));
}

TEST_F(Keyboard, TheBufferHoldsOnlyTheNewestKey) {
  tap(0x1E);
  tap(0x30);
  EXPECT_EQ(peekkey(), 'b');
  EXPECT_EQ(biosreadkey(), 'b');
  EXPECT_EQ(biosreadkey(), 0);
  tap(0x1E);
  press({shift});  // a modifier stores the key code 0 over the unread key
  EXPECT_EQ(biosreadkey(), 0);
  release({shift});
  tap(0x1E);
  flushkeys();
  EXPECT_EQ(peekkey(), 0);
}

TEST_F(Keyboard, ServiceFunctions) {
  pc::regs r;
  r.ah = 0;
  pc::intr(0x16, r);
  EXPECT_EQ(r.ax, 0);  // no key: returns at once
  r = {};
  r.ah = 1;
  pc::intr(0x16, r);
  EXPECT_TRUE(r.zero);
  press({rightshift});
  r = {};
  r.ah = 2;
  pc::intr(0x16, r);
  EXPECT_EQ(r.al, 1);
  release({rightshift});
  r = {};
  r.ah = 2;
  pc::intr(0x16, r);
  EXPECT_EQ(r.al, 0);
  r = {};
  r.ax = 0x1234;
  r.ah = 0x10;
  pc::intr(0x16, r);
  EXPECT_EQ(r.ax, 0);
}

TEST_F(Keyboard, WaitkeyWaitsForTheKeySource) {
  static int polls = 0;
  polls = 0;
  setkeysource([]() -> keycode { return ++polls == 3 ? 'x' : 0; });
  EXPECT_EQ(waitkey(), 'x');
  EXPECT_EQ(polls, 3);
  setkeysource(biosreadkey);
  EXPECT_EQ(getkeysource(), biosreadkey);
}

TEST(KeyboardVectors, BiosServiceBeforeTheGameServiceAfterBiosAgainAtTheEnd) {
  pc::scopedmachine machine;
  pc::farptr bioskeyboard = pc::getvector(9);
  pc::farptr biosservice = pc::getvector(0x16);
  tap(0x1E);
  EXPECT_EQ(biosreadkey(), 'a');  // the BIOS word reduced to its character
  tap(0x48 | pc::extendedkey);
  EXPECT_EQ(biosreadkey(), 0x4800);

  initkeyboard();
  initkeyboard();  // a second call keeps the BIOS vectors saved
  EXPECT_EQ(pc::getvector(9), pc::codeaddress(keyboardinterrupt));
  EXPECT_EQ(pc::getvector(0x16), pc::codeaddress(keyboardservice));
  press({ctrl, alt});  // the BIOS never sees the releases
  tap(0x1E);
  EXPECT_EQ(biosreadkey(), 0x1E00);

  pc::farptr flags(pc::biosdata, pc::bda::keyboardflags);
  pc::poke8(flags, 0x2F);
  engine::exitlist::runexitlist();
  EXPECT_EQ(pc::getvector(9), bioskeyboard);
  EXPECT_EQ(pc::getvector(0x16), biosservice);
  EXPECT_EQ(pc::peek8(flags), 0x20);  // no Shift, Ctrl or Alt; NumLock kept
  pc::poke8(flags, 0x0F);
  restorekeyboard();  // nothing saved any more: changes nothing
  EXPECT_EQ(pc::peek8(flags), 0x0F);
}

// Inside an interrupt that arrives while DOS reads a file, on DOS's stack,
// readkey only peeks.
keycode readinside = 0xFFFF;
void readkeyinsideinterrupt() {
  if (!engine::timer::onprogramstack()) readinside = readkey();
}

TEST(KeyboardInterruptContext, ReadkeyOnAForeignStackOnlyPeeks) {
  pc::machineoptions options;
  options.gamedir = testing::TempDir() + "/foreignstack";
  std::filesystem::create_directories(options.gamedir);
  std::ofstream(options.gamedir / "data.bin") << "x";
  pc::scopedmachine machine(options);
  initkeyboard();
  flushkeys();
  engine::timer::inittimer();
  engine::timer::addtimerroutine(readkeyinsideinterrupt);
  pc::write(pc::farptr(0x2000, 0), "data.bin", 9);
  pc::regs r;
  r.ax = 0x3D00;
  r.ds = 0x2000;
  pc::intr(0x21, r);
  ASSERT_FALSE(r.carry);
  uint16_t handle = r.ax;
  tap(0x1E);
  pc::cli();
  pc::idle();  // a timer interrupt is due but held back
  r = {};
  r.ah = 0x3F;
  r.bx = handle;
  r.cx = 1;
  r.ds = 0x2000;
  r.dx = 0x100;
  pc::intr(0x21, r);
  pc::sti();
  engine::timer::removetimerroutine(readkeyinsideinterrupt);
  engine::timer::restoretimer();
  EXPECT_EQ(readinside, 'a');
  EXPECT_EQ(readkey(), 'a');  // still waiting afterwards
  restorekeyboard();
}

std::string fired;
void hotp() { fired += 'p'; }
void hotpause() { fired += 'P'; }
void hotextended() { fired += 'x'; }
void hotreader() {
  fired += 'r';
  tap(0x19);  // p, read inside the hot key: an ordinary key
  fired += static_cast<char>(readkey());
}

TEST_F(Keyboard, HotKeysRunThroughTheDispatchingReader) {
  fired.clear();
  int slot = sethotkey('p', hotp);
  EXPECT_GE(slot, 1);
  EXPECT_EQ(sethotkey(0x1000, hotp), slot);  // same routine, same slot
  tap(0x19);
  EXPECT_EQ(readkey(), 0);
  EXPECT_EQ(fired, "p");
  press({shift});
  tap(0x19);
  EXPECT_EQ(readkey(), 'P');  // the capital is another key
  release({shift});
  press({alt});
  tap(0x10);
  EXPECT_EQ(readkey(), 0);  // Alt+Q, 1000h
  release({alt});
  EXPECT_EQ(fired, "pp");
  tap(0x1E);
  EXPECT_EQ(readkey(), 'a');
  EXPECT_EQ(readkey(), 0);  // nothing waiting
}

TEST_F(Keyboard, HotKeyMapsAndTheirLimits) {
  fired.clear();
  EXPECT_GE(sethotkey(0x8400, hotextended), 1);
  EXPECT_EQ(dispatchhotkey(0x8500), 0);  // extended codes above 84h share its entry
  EXPECT_EQ(dispatchhotkey(0xF000), 0);
  EXPECT_EQ(fired, "xx");
  EXPECT_EQ(dispatchhotkey(0x1E61), 'a');  // a BIOS word is reduced to its character
  EXPECT_EQ(dispatchhotkey(0x00E1), 'a');  // and to 7 bits
  EXPECT_GE(sethotkey(0x0180, hotpause), 1);  // above 127: not entered
  EXPECT_EQ(dispatchhotkey(0x0180), 0);  // reduced to 0, no hot key there
  EXPECT_EQ(fired, "xx");
  sethotkey('P', hotpause);
  EXPECT_EQ(dispatchhotkey('P'), 0);
  clearhotkey('P');
  EXPECT_EQ(dispatchhotkey('P'), 'P');
  EXPECT_EQ(fired, "xxP");
}

TEST_F(Keyboard, AHotKeyRoutineReadsKeysWithoutDispatch) {
  fired.clear();
  sethotkey('p', hotp);
  sethotkey('r', hotreader);
  tap(0x13);  // r
  EXPECT_EQ(readkey(), 0);
  EXPECT_EQ(fired, "rp");  // the p inside was read as a key, not run
  tap(0x19);
  EXPECT_EQ(readkey(), 0);  // and afterwards dispatch works again
  EXPECT_EQ(fired, "rpp");
}

template <size_t i>
void numbered() {
  fired += static_cast<char>('0' + i % 10);
}
template <size_t... i>
constexpr std::array<routine, sizeof...(i)> numberedroutines(std::index_sequence<i...>) {
  return {numbered<i>...};
}

// The table only grows, so the slots are filled in a child process.
void fillallslots() {
  constexpr auto routines = numberedroutines(std::make_index_sequence<hotkeyslots + 1>{});
  int last = 0;
  for (int i = 0; i < hotkeyslots; ++i) {
    int slot = sethotkey(0x3B00, routines[i]);
    if (slot == 0) break;
    last = slot;
  }
  if (last != hotkeyslots) std::exit(1);
  if (sethotkey(0x3C00, routines[hotkeyslots]) != 0) std::exit(2);
  fired.clear();
  if (dispatchhotkey(0x3C00) != 0x3C00 || !fired.empty()) std::exit(3);  // not entered
  std::exit(0);
}

TEST_F(Keyboard, SixtyFourRoutinesFillTheSlots) {
  EXPECT_EXIT(fillallslots(), testing::ExitedWithCode(0), "");
}

}  // namespace
