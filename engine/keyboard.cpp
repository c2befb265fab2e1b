/*
 * Turns scan codes into keys and hands them on through interrupt 16h. The interrupt 9 routine
 * marks the key held, translates it through a table chosen by the modifiers held at that moment
 * and stores it in a buffer for one key. The readers ask interrupt 16h instead of touching the
 * buffer, so they also work on the BIOS service before initkeyboard has run. getkey and the waits
 * go through a replaceable key source; peekkey, flushkeys and readkey bypass it.
 */
#include "engine/keyboard.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/exitlist.h"
#include "engine/timer.h"
#include "platform/machine.h"
#include "platform/modulestate.h"

namespace engine::keyboard {

namespace {

constexpr uint16_t piccommand = 0x20;
constexpr uint16_t picmask = 0x21;
constexpr uint8_t endofinterrupt = 0x20;
constexpr uint8_t timerandkeyboardirqs = 0x03;
constexpr uint16_t keyboarddata = 0x60;
constexpr uint16_t keyboardcontrol = 0x61;
constexpr uint8_t acknowledge = 0x80;
constexpr uint8_t releasebit = 0x80;
constexpr uint8_t keyboardvector = 9;
constexpr uint8_t keyservicevector = 0x16;
// Right Shift, left Shift, Ctrl, Alt in the BIOS keyboard flags.
constexpr uint8_t biosmodifierbits = 0x0F;

constexpr uint8_t scanctrl = 0x1D;
constexpr uint8_t scanleftshift = 0x2A;
constexpr uint8_t scanrightshift = 0x36;
constexpr uint8_t scanalt = 0x38;
constexpr uint8_t scancapslock = 0x3A;

// A translation table byte: a character below 80h; an extended code as
// 80h + code, except that codes 80h to 84h stand for themselves.
using table = std::array<uint8_t, keystates + 1>;

// F1's code 3Bh becomes BBh, while 81h stays 81h. Extended codes 0 to 4 cannot be written in a
// table, since 80h to 84h already mean themselves.
constexpr uint8_t ext(uint8_t code) {
  return code >= 0x80 ? code : static_cast<uint8_t>(code + 0x80);
}

struct tablebuilder {
  table t{};
  constexpr tablebuilder& at(uint8_t scan, uint8_t value) {
    t[scan] = value;
    return *this;
  }
  constexpr tablebuilder& text(uint8_t scan, std::string_view chars) {
    for (char c : chars) t[scan++] = static_cast<uint8_t>(c);
    return *this;
  }
  constexpr tablebuilder& bytes(uint8_t scan, std::initializer_list<uint8_t> values) {
    for (uint8_t v : values) t[scan++] = v;
    return *this;
  }
  constexpr tablebuilder& extrange(uint8_t scan, uint8_t first, uint8_t last) {
    for (int code = first; code <= last; ++code) t[scan++] = ext(static_cast<uint8_t>(code));
    return *this;
  }
  // Keys that read the same in every table.
  constexpr tablebuilder& common() {
    at(0x01, 0x1B).at(0x1C, 0x0D).at(0x39, ' ');
    // NumLock is not looked at, and as these entries are in each table, Shift or Ctrl with an
    // arrow key reads as the plain arrow.
    return bytes(0x47, {ext(0x47), ext(0x48), ext(0x49), '-', ext(0x4B), ext(0x4C), ext(0x4D),
                        '+', ext(0x4F), ext(0x50), ext(0x51), ext(0x52), ext(0x53)});
  }
};

constexpr table plaintable = tablebuilder{}
                                 .common()
                                 .text(0x02, "1234567890-=")
                                 .at(0x0E, 0x08)
                                 .at(0x0F, 0x09)
                                 .text(0x10, "qwertyuiop[]")
                                 .text(0x1E, "asdfghjkl;'`")
                                 .at(0x2B, '\\')
                                 .text(0x2C, "zxcvbnm,./")
                                 .at(0x37, '*')
                                 .extrange(0x3B, 0x3B, 0x44)
                                 .t;

constexpr table shifttable = tablebuilder{}
                                 .common()
                                 .text(0x02, "!@#$%^&*()_+")
                                 .at(0x0E, 0x08)
                                 .at(0x0F, ext(0x0F))
                                 .text(0x10, "QWERTYUIOP{}")
                                 .text(0x1E, "ASDFGHJKL:\"~")
                                 .at(0x2B, '|')
                                 .text(0x2C, "ZXCVBNM<>?")
                                 .extrange(0x3B, 0x54, 0x5D)
                                 .t;

constexpr table capstable = tablebuilder{}
                                .common()
                                .text(0x02, "1234567890-=")
                                .at(0x0E, 0x08)
                                .at(0x0F, ext(0x0F))
                                .text(0x10, "QWERTYUIOP[]")
                                .text(0x1E, "ASDFGHJKL;'`")
                                .at(0x2B, '\\')
                                .text(0x2C, "ZXCVBNM,./")
                                .extrange(0x3B, 0x54, 0x5D)
                                .t;

// A letter gives its place in the alphabet, so Ctrl+A is 1. Ctrl+M would be 13, the same as Enter,
// and gets the extended code 32h instead, which Alt+M has too.
constexpr table ctrltable =
    tablebuilder{}
        .common()
        .bytes(0x02, {'!', 0, '#', '$', '%', 0x1E, '&', '*', '(', ')', 0x1F, '+'})
        .at(0x0E, 0x7F)
        .at(0x0F, 0x09)
        .bytes(0x10, {0x11, 0x17, 0x05, 0x12, 0x14, 0x19, 0x15, 0x09, 0x0F, 0x10, 0x1B, 0x1D})
        .bytes(0x1E, {0x01, 0x13, 0x04, 0x06, 0x07, 0x08, 0x0A, 0x0B, 0x0C, ';', ',', '`'})
        .at(0x2B, 0x1C)
        .bytes(0x2C, {0x1A, 0x18, 0x03, 0x16, 0x02, 0x0E, ext(0x32), '<', '>', '?'})
        .extrange(0x3B, 0x5E, 0x67)
        .t;

// Letters give their own scan code as extended code, so Alt+Q is 1000h. F8 gives 7F00h and F9
// 8000h, the first code that ext leaves alone.
constexpr table alttable = tablebuilder{}
                               .common()
                               .text(0x02, "!@#$%^&*()_+")
                               .at(0x0E, 0x08)
                               .at(0x0F, ext(0x0F))
                               .extrange(0x10, 0x10, 0x19)
                               .text(0x1A, "{}")
                               .extrange(0x1E, 0x1E, 0x26)
                               .text(0x27, ":\"~")
                               .at(0x2B, '|')
                               .extrange(0x2C, 0x2C, 0x32)
                               .text(0x33, "<>?")
                               .extrange(0x3B, 0x78, 0x81)
                               .t;

constexpr keycode tokeycode(uint8_t entry) {
  if (entry < 0x80) return entry;
  uint8_t code = entry >= 0x85 ? static_cast<uint8_t>(entry - 0x80) : entry;
  return static_cast<keycode>(code << 8);
}

// The buffer's size is one key word: a new key always replaces an unread one.
constexpr uint16_t buffersize = 2;  // bytes

struct keyboardstate {
  std::array<uint8_t, keystates> held{};
  std::array<keycode, buffersize / 2> buffer{};
  uint16_t writeposition = 0;
  uint16_t readposition = 0;
  uint16_t count = 0;  // bytes
  bool vectorssaved = false;
  pc::farptr oldkeyboardvector;
  pc::farptr oldservicevector;
  keyreader keysource = biosreadkey;
  // Indexed by slot number less one; the two maps below hold slot numbers, 0 for a key without a
  // hot key.
  std::array<routine, hotkeyslots> hotkeys{};
  std::array<uint8_t, 128> asciimap{};
  std::array<uint8_t, 0x85> extendedmap{};
  bool hotkeyrunning = false;
};
pc::modulestate<keyboardstate> self;

void sendendofinterrupt() { pc::outb(piccommand, endofinterrupt); }

// Runs the body with the timer and keyboard interrupts masked.
template <typename body>
void withirqsmasked(body run) {
  uint8_t oldmask = pc::inb(picmask);
  pc::outb(picmask, oldmask | timerandkeyboardirqs);
  run();
  pc::outb(picmask, oldmask);
}

// Pulsing bit 7 of the control port tells the keyboard interface that the code was taken; the
// port's other bits serve other devices and are written back unchanged.
uint8_t readscancode() {
  uint8_t scan = pc::inb(keyboarddata);
  uint8_t control = pc::inb(keyboardcontrol);
  pc::outb(keyboardcontrol, control | acknowledge);
  pc::outb(keyboardcontrol, control);
  return scan;
}

// Codes beyond the table share entry 0, which has no character. The prefix E0h, for example, looks
// like a release of 60h (96) and so only clears entry 0.
uint8_t stateindex(uint8_t scan) { return scan < keystates ? scan : 0; }

const table& currenttable() {
  // The order decides when several modifiers are down: Alt, then Ctrl, Shift and Caps Lock. A
  // release clears held, so Caps Lock counts only while it is pressed.
  if (self.held[scanalt]) return alttable;
  if (self.held[scanctrl]) return ctrltable;
  if (self.held[scanleftshift] || self.held[scanrightshift]) return shifttable;
  if (self.held[scancapslock]) return capstable;
  return plaintable;
}

// With a buffer of two bytes both positions return to 0 after each key. A second unread key raises
// count to 4, which is cut back to 2, and readposition is set so that the newest key is read next.
void storekey(keycode key) {
  pc::interruptguard guard;
  self.buffer[self.writeposition / 2] = key;
  self.writeposition = (self.writeposition + 2) % buffersize;
  self.count += 2;
  if (self.count > buffersize) {
    self.count = buffersize;
    self.readposition = self.writeposition;
  }
}

keycode waitingkey() { return self.buffer[self.readposition / 2]; }

// Interrupt 16h function 1: whether a key waits; r.ax holds it, not taken.
bool askwaiting(pc::regs& r) {
  r = pc::regs{};
  r.ah = 1;
  pc::intr(keyservicevector, r);
  return !r.zero;
}

uint16_t takekeyword() {
  pc::regs r;
  r.ah = 0;
  pc::intr(keyservicevector, r);
  return r.ax;
}

// A BIOS key word as a keycode: the character alone when there is one.
keycode askeycode(uint16_t word) { return (word & 0xFF) != 0 ? (word & 0xFF) : word; }

// The hot-key map entry of a key, or nullptr for a key that has none.
uint8_t* mapentry(keycode key) {
  uint8_t high = key >> 8;
  if ((key & 0xFF) != 0) return key < self.asciimap.size() ? &self.asciimap[key] : nullptr;
  return high < self.extendedmap.size() ? &self.extendedmap[high] : nullptr;
}

}  // namespace

void initkeyboard() {
  withirqsmasked([] {
    // Saving only while the vector is not ours keeps a second call from recording our own routines
    // as the old ones, which restorekeyboard would then put back.
    if (pc::getvector(keyboardvector) != pc::codeaddress(keyboardinterrupt)) {
      self.oldkeyboardvector = pc::getvector(keyboardvector);
      self.oldservicevector = pc::getvector(keyservicevector);
      pc::setvector(keyboardvector, keyboardinterrupt);
      pc::setvector(keyservicevector, keyboardservice);
      self.vectorssaved = true;
    }
    self.held.fill(0);
  });
  exitlist::addexitroutine(restorekeyboard);
}

void restorekeyboard() {
  withirqsmasked([] {
    // Leaves only the lambda, so withirqsmasked still restores the interrupt mask.
    if (!self.vectorssaved) return;
    pc::setvector(keyboardvector, self.oldkeyboardvector);
    pc::setvector(keyservicevector, self.oldservicevector);
    self.vectorssaved = false;
    pc::farptr flags(pc::biosdata, pc::bda::keyboardflags);
    // Interrupt 9 was not passed on to the BIOS, which therefore missed releases; a Shift held at
    // the takeover would otherwise still count as held.
    pc::poke8(flags, pc::peek8(flags) & ~biosmodifierbits);
  });
}

// Interrupts are on again at once, but the interrupt controller holds back the next key until the
// end-of-interrupt, sent as the last step. The timer can still interrupt this routine.
void keyboardinterrupt(pc::regs&) {
  pc::sti();
  uint8_t scan = readscancode();
  if (scan & releasebit) {
    self.held[stateindex(scan & ~releasebit)] = 0;
  } else {
    scan = stateindex(scan);
    self.held[scan] = 1;
    // A key without an entry, such as Shift, stores the word 0, which replaces an unread key and
    // reads as no key.
    storekey(tokeycode(currenttable()[scan]));
  }
  sendendofinterrupt();
}

// Function 0 answers 0 on an empty buffer, where the BIOS would wait for a key. Function 1 leaves
// the key in place, and function 2 gives just 1 or 0 for Shift.
void keyboardservice(pc::regs& r) {
  switch (r.ah) {
    case 0: {
      pc::interruptguard guard;
      if (self.count == 0) {
        r.ax = 0;
        return;
      }
      r.ax = waitingkey();
      self.readposition = (self.readposition + 2) % buffersize;
      self.count -= 2;
      return;
    }
    case 1: {
      pc::interruptguard guard;
      r.zero = self.count == 0;
      r.ax = r.zero ? 0 : waitingkey();
      return;
    }
    case 2:
      r.al = self.held[scanleftshift] || self.held[scanrightshift];
      return;
    default:
      r.ax = 0;
  }
}

bool keydown(uint8_t scancode) { return scancode < keystates && self.held[scancode] != 0; }

// Asks first, because function 0 of the BIOS would wait. A BIOS word 1E61h is cut to 61h, the
// letter a, while 3B00h has no character and stays whole.
keycode biosreadkey() {
  pc::regs r;
  if (!askwaiting(r)) return 0;
  return askeycode(takekeyword());
}

keycode peekkey() {
  pc::regs r;
  return askwaiting(r) ? askeycode(r.ax) : 0;
}

keycode getkey() { return self.keysource(); }
void setkeysource(keyreader source) { self.keysource = source; }
keyreader getkeysource() { return self.keysource; }

keycode waitkey() {
  for (;;) {
    if (keycode key = getkey()) return key;
    pc::idle();
  }
}

keycode waitkeyticks(int32_t n) {
  timer::setdeadline(n);
  return waitkeydeadline();
}

// Looks for a key before the deadline, so a waiting key is returned even when the time has run
// out.
keycode waitkeydeadline() {
  for (;;) {
    if (keycode key = getkey()) return key;
    if (timer::deadlinepassed()) return 0;
    pc::idle();
  }
}

void flushkeys() {
  pc::regs r;
  while (askwaiting(r)) takekeyword();
}

keycode readkey() {
  pc::regs r;
  if (!askwaiting(r)) return 0;
  // The key is left waiting, so a later call on the program's stack can still take it and run its
  // hot key.
  if (!pc::onprogramstack()) return r.ax;
  return dispatchhotkey(takekeyword());
}

// Keys with the same routine share one slot, so the first search looks for the routine and the
// second for a free slot. The routine must not be null, as null marks a free slot.
int sethotkey(keycode key, routine r) {
  int slot = 0;
  for (int i = 0; i < hotkeyslots && slot == 0; ++i) {
    if (self.hotkeys[i] == r) slot = i + 1;
  }
  for (int i = 0; i < hotkeyslots && slot == 0; ++i) {
    if (self.hotkeys[i] == nullptr) slot = i + 1;
  }
  if (slot == 0) return 0;
  self.hotkeys[slot - 1] = r;
  if (uint8_t* entry = mapentry(key)) *entry = static_cast<uint8_t>(slot);
  return slot;
}

// Only the map entry goes; the routine keeps its slot, since other keys may share it.
void clearhotkey(keycode key) {
  if (uint8_t* entry = mapentry(key)) *entry = 0;
}

keycode dispatchhotkey(keycode key) {
  if (self.hotkeyrunning) return key;
  // The destructor clears the flag on each return below, whether or not a routine ran.
  struct runningflag {
    runningflag() { self.hotkeyrunning = true; }
    ~runningflag() { self.hotkeyrunning = false; }
  } running;
  uint8_t slot;
  if (key & 0xFF) {
    // Drops the scan code of a BIOS word and keeps the index below 128: 1E61h becomes 61h.
    key &= 0x7F;
    slot = self.asciimap[key];
  } else {
    size_t high = key >> 8;
    slot = self.extendedmap[std::min(high, self.extendedmap.size() - 1)];
  }
  if (slot == 0) return key;
  self.hotkeys[slot - 1]();
  return 0;
}

}  // namespace engine::keyboard
