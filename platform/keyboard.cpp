// The keyboard, its controller at ports 60h/61h, and the BIOS keyboard
// handler (interrupt 9) and service (interrupt 16h).
#include <array>
#include <cctype>
#include <string>

#include "platform/input.h"
#include "platform/machinestate.h"

namespace pc {
namespace {

using namespace std::literals;

// Carries key presses from the host to the program in the steps of a real PC. Presses, releases
// and typed text become scan codes in the keyboard's queue, and the update routine moves them one
// byte at a time into the port 60h latch, raising IRQ1 for each. The interrupt 9 handler reads the
// byte and either changes the shift flags or puts a word into the ring buffer in the BIOS data
// area, from which interrupt 16h serves the program. Reading port 60h frees the latch; without
// that read no further code is loaded.
constexpr uint64_t typematicdelay = timerinputhz / 2;   // 500 ms
constexpr uint64_t typematicperiod = timerinputhz / 10;  // 10 a second

// US layout: the characters of the main block by make code, plain and shifted.
constexpr std::string_view plainkeys =
    "\0\x1b" "1234567890-=\b\tqwertyuiop[]\r\0asdfghjkl;'`\0\\zxcvbnm,./\0*\0 "sv;
constexpr std::string_view shiftedkeys =
    "\0\x1b" "!@#$%^&*()_+\b\tQWERTYUIOP{}\r\0ASDFGHJKL:\"~\0|ZXCVBNM<>?\0*\0 "sv;
// Both tables are indexed by make codes 0 to 39h, so they must keep equal length and order. The sv
// suffix counts the embedded NULs, which mark codes without a character, and the split after \x1b
// keeps the digits behind it out of the hex escape.
static_assert(plainkeys.size() == 0x3A && shiftedkeys.size() == 0x3A);

struct namedkey {
  std::string_view name;
  uint16_t key;
};
constexpr std::array<namedkey, 53> namedkeys{{
    {"esc", 0x01}, {"backspace", 0x0E}, {"tab", 0x0F}, {"enter", 0x1C}, {"ctrl", 0x1D},
    {"lshift", 0x2A}, {"shift", 0x2A}, {"rshift", 0x36}, {"alt", 0x38}, {"space", 0x39},
    {"capslock", 0x3A}, {"f1", 0x3B}, {"f2", 0x3C}, {"f3", 0x3D}, {"f4", 0x3E}, {"f5", 0x3F},
    {"f6", 0x40}, {"f7", 0x41}, {"f8", 0x42}, {"f9", 0x43}, {"f10", 0x44}, {"numlock", 0x45},
    {"scrolllock", 0x46}, {"f11", 0x57}, {"f12", 0x58}, {"kpenter", extendedkey | 0x1C},
    {"rctrl", extendedkey | 0x1D}, {"kpslash", extendedkey | 0x35}, {"ralt", extendedkey | 0x38},
    {"home", extendedkey | 0x47}, {"up", extendedkey | 0x48}, {"pageup", extendedkey | 0x49},
    {"left", extendedkey | 0x4B}, {"right", extendedkey | 0x4D}, {"end", extendedkey | 0x4F},
    {"down", extendedkey | 0x50}, {"pagedown", extendedkey | 0x51},
    {"insert", extendedkey | 0x52}, {"delete", extendedkey | 0x53}, {"kpminus", 0x4A},
    {"kpstar", 0x37}, {"kp7", 0x47}, {"kp8", 0x48}, {"kp9", 0x49}, {"kp4", 0x4B}, {"kp5", 0x4C},
    {"kp6", 0x4D}, {"kpplus", 0x4E}, {"kp1", 0x4F}, {"kp2", 0x50}, {"kp3", 0x51}, {"kp0", 0x52},
    {"kpperiod", 0x53},
}};

void sendcode(machine& m, uint16_t key, bool release) {
  // The prefix is a byte of its own and goes first: releasing Left (14Bh) queues E0h, CBh.
  if (key & extendedkey) m.keyboard.queue.push_back(0xE0);
  uint8_t code = static_cast<uint8_t>(key);
  m.keyboard.queue.push_back(release ? static_cast<uint8_t>(code | 0x80) : code);
}

// The key and whether Shift is needed to type c; 0 when no key types it.
std::pair<uint16_t, bool> keyfor(char c) {
  // The lowest code wins, so '*' is typed as Shift+8 (code 9), not as the keypad star (37h). NUL
  // is refused because it would match the filler entries.
  for (size_t code = 1; code < plainkeys.size(); ++code) {
    if (c != 0 && plainkeys[code] == c) return {static_cast<uint16_t>(code), false};
    if (c != 0 && shiftedkeys[code] == c) return {static_cast<uint16_t>(code), true};
  }
  return {0, false};
}

// Shift-state bits of 0040:0017 by make code.
uint8_t shiftbit(uint8_t code) {
  switch (code) {
    case 0x36: return 0x01;
    case 0x2A: return 0x02;
    case 0x1D: return 0x04;
    case 0x38: return 0x08;
    default: return 0;
  }
}

uint8_t toggledbit(uint8_t code) {
  switch (code) {
    case 0x46: return 0x10;
    case 0x45: return 0x20;
    case 0x3A: return 0x40;
    default: return 0;
  }
}

// The BIOS word for a make code: scan code high, character low.
uint16_t bioskey(uint8_t code, uint8_t flags) {
  // With no flags the A key (1Eh) gives 1E61h, with Ctrl 1E01h, with Alt 1E00h. Codes past the
  // tables keep character 0, so F1 gives 3B00h.
  uint8_t character = 0;
  if (code < plainkeys.size()) {
    bool shifted = (flags & 0x03) != 0;
    character = static_cast<uint8_t>(shifted ? shiftedkeys[code] : plainkeys[code]);
    if ((flags & 0x40) && std::isalpha(character)) character ^= 0x20;  // Caps Lock
    if ((flags & 0x04) && std::isalpha(character)) character = static_cast<uint8_t>(character & 0x1F);
    if (flags & 0x08) character = 0;
  }
  return static_cast<uint16_t>(code << 8 | character);
}

void storekey(uint16_t word) {
  farptr data(biosdata, 0);
  uint16_t tail = peek16(data + bda::keyboardtail);
  // Offsets count from segment 40h: a tail of 3Ch wraps to 1Eh. Equal head and tail mean empty, so
  // one of the 16 slots stays unused and 15 keys fit.
  uint16_t next = static_cast<uint16_t>(tail + 2 == bda::keyboardbufferend ? bda::keyboardbuffer : tail + 2);
  if (next == peek16(data + bda::keyboardhead)) return;  // full: the BIOS beeps and drops it
  poke16(data + tail, word);
  poke16(data + bda::keyboardtail, next);
}

}  // namespace

uint16_t keynamed(std::string_view name) {
  std::string lower;
  for (char c : name) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  for (const auto& k : namedkeys)
    if (k.name == lower) return k.key;
  // The need for Shift is dropped here, so "!" names the same key as "1".
  if (lower.size() == 1) return keyfor(lower[0]).first;
  return 0;
}

void presskey(uint16_t key) {
  machine& m = current();
  sendcode(m, key, false);
  // The latest press takes the repeat over from a key still held.
  m.keyboard.typematickey = static_cast<uint8_t>(key);
  m.keyboard.typematicextended = (key & extendedkey) != 0;
  m.keyboard.nextrepeat = m.host->now() + typematicdelay;
}

void releasekey(uint16_t key) {
  machine& m = current();
  sendcode(m, key, true);
  if (m.keyboard.typematickey == static_cast<uint8_t>(key)) m.keyboard.typematickey = 0;
}

void typetext(std::string_view text) {
  machine& m = current();
  for (char c : text) {
    auto [key, shifted] = keyfor(c);
    if (!key) continue;
    // 'A' queues 2Ah, 1Eh, 9Eh, AAh.
    if (shifted) sendcode(m, 0x2A, false);
    sendcode(m, key, false);
    sendcode(m, key, true);
    if (shifted) sendcode(m, 0x2A, true);
  }
}

void keyboardupdate(machine& m) {
  keyboardstate& k = m.keyboard;
  if (k.typematickey && m.host->now() >= k.nextrepeat) {
    sendcode(m, static_cast<uint16_t>(k.typematickey | (k.typematicextended ? extendedkey : 0)), false);
    // Counting from the due time, not from now, keeps the average rate when updates come late; a
    // call sends at most one repeat.
    k.nextrepeat += typematicperiod;
  }
  if (!k.full && !k.queue.empty()) {
    k.data = k.queue.front();
    k.queue.pop_front();
    k.full = true;
    raiseirq(m, 1);
  }
}

uint8_t keyboardin(machine& m, uint16_t port) {
  if (port == 0x61) return m.timer.port61;
  m.keyboard.full = false;
  return m.keyboard.data;
}

void bioskeyboard(regs&) {
  machine& m = current();
  uint8_t code = inb(0x60);
  uint8_t ack = inb(0x61);
  outb(0x61, ack | 0x80);
  outb(0x61, ack);
  farptr flags(biosdata, bda::keyboardflags);
  if (code == 0xE0) {
    // The prefix arrives in an interrupt of its own, so it is remembered until the next byte has
    // been handled.
    m.keyboard.extendedprefix = true;
  } else {
    bool release = code & 0x80;
    uint8_t make = code & 0x7F;
    uint8_t state = peek8(flags);
    if (uint8_t bit = shiftbit(make)) {
      poke8(flags, release ? static_cast<uint8_t>(state & ~bit) : static_cast<uint8_t>(state | bit));
    } else if (uint8_t bit = toggledbit(make); bit && !release && !m.keyboard.extendedprefix) {
      poke8(flags, static_cast<uint8_t>(state ^ bit));
    } else if (!release) {
      // The prefix does not reach the stored word: Left and keypad 4 both give 4B00h.
      storekey(bioskey(make, state));
    }
    m.keyboard.extendedprefix = false;
  }
  // End of interrupt, sent for prefix bytes too; until it comes the controller holds back further
  // IRQ1s.
  outb(0x20, 0x20);
}

void bioskeyservice(regs& r) {
  farptr data(biosdata, 0);
  auto empty = [&] { return peek16(data + bda::keyboardhead) == peek16(data + bda::keyboardtail); };
  switch (r.ah) {
    case 0x00: {
      sti();  // the wait lets the keyboard interrupt in
      while (empty()) idle();
      uint16_t head = peek16(data + bda::keyboardhead);
      r.ax = peek16(data + head);
      head = static_cast<uint16_t>(head + 2 == bda::keyboardbufferend ? bda::keyboardbuffer : head + 2);
      poke16(data + bda::keyboardhead, head);
      break;
    }
    case 0x01:
      safepoint();
      r.zero = empty();
      // Only a peek: the head stays, so a later call with AH=00h still gets this key. AX is left
      // alone when the buffer is empty.
      if (!r.zero) r.ax = peek16(data + peek16(data + bda::keyboardhead));
      break;
    case 0x02:
      r.al = peek8(data + bda::keyboardflags);
      break;
    default:
      break;
  }
}

}  // namespace pc
