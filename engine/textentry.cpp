#include "engine/textentry.h"

#include <cstring>
#include <string>

#include "drivers/mcga/driver.h"
#include "engine/display.h"
#include "engine/timer.h"

namespace engine::textentry {
namespace {

constexpr keycode enter = 13, escape = 27, backspace = 8, tab = 9;
constexpr keycode up = 0x4800, down = 0x5000, home = 0x4700, left = 0x4B00, right = 0x4D00, end = 0x4F00;
constexpr keycode insert = 0x5200, remove = 0x5300;
constexpr uint16_t overwriteheight = 1, insertheight = 8;
constexpr uint32_t blinkslowticks = 4;  // 0.2 seconds

struct fieldstate {
  char* buffer = nullptr;
  int16_t x = 0, y = 0;
  uint16_t width = 0;
  uint16_t maxlen = 0;
  uint16_t position = 0;
  uint16_t cursorheight = overwriteheight;
  bool shown = false;
};
fieldstate state;

const driver::entries& drv() { return *driver::current; }

uint16_t fontword(uint16_t offset) { return pc::peek16(pc::farptr(drv().fontsegment(), offset)); }

uint16_t length() { return static_cast<uint16_t>(std::strlen(state.buffer)); }

uint16_t widthof(const char* text, size_t n) { return display::textwidth(std::string(text, n).c_str()); }

void erase() {
  if (state.shown) fieldcursor();
}

void draw() {
  if (!state.shown) fieldcursor();
}

// Moves the characters behind `from` one place left; the text's last place
// becomes a blank.
void closegap(uint16_t from) {
  const uint16_t n = length();
  if (from >= n) return;
  std::memmove(state.buffer + from, state.buffer + from + 1, n - from - 1);
  state.buffer[n - 1] = ' ';
}

void typed(char c, bool firstkey, uint16_t flags) {
  if (state.position >= state.maxlen) return;
  if (firstkey && !(flags & keepinitialtext)) {
    std::memset(state.buffer, ' ', state.maxlen);
    state.position = 0;
  }
  if (state.cursorheight == insertheight && state.maxlen >= 2 && state.position <= state.maxlen - 2)
    std::memmove(state.buffer + state.position + 1, state.buffer + state.position, state.maxlen - 1 - state.position);
  state.buffer[state.position] = c;
  ++state.position;
  fieldredraw();
}

// One key other than the ending keys; false when it is not handled.
bool edit(keycode key, bool firstkey, uint16_t flags) {
  if (key >= 32 && key <= 122) {
    erase();
    typed(static_cast<char>(key), firstkey, flags);
  } else if (key == backspace) {
    if (state.position == 0) return false;
    erase();
    closegap(--state.position);
    fieldredraw();
  } else if (key == remove) {
    if (state.position >= state.maxlen || state.position >= length()) return false;
    erase();
    closegap(state.position);
    fieldredraw();
  } else if (key == home || key == left || key == right || key == end) {
    erase();
    if (key == home) state.position = 0;
    if (key == left && state.position > 0) --state.position;
    if (key == right && state.position < state.maxlen) ++state.position;
    if (key == end) state.position = length();
  } else if (key == insert) {
    erase();
    state.cursorheight = state.cursorheight == overwriteheight ? insertheight : overwriteheight;
  } else {
    return false;
  }
  draw();
  return true;
}

bool ends(keycode key, uint16_t flags) {
  return key == enter || key == escape || key == up || (key == down && !(flags & downstaysopen)) ||
         (key == tab && !(flags & tabstaysopen));
}

}  // namespace

keycode editfield(uint16_t flags, char* buffer, keycode initialkey, uint16_t maxlen, uint16_t width, int16_t x,
                  int16_t y, void (*idle)(), uint32_t timeout) {
  drv().drawvisible();
  state = {buffer, x, y, width, maxlen, 0, overwriteheight, false};
  buffer[maxlen] = '\0';
  if (flags & startempty) buffer[0] = '\0';
  state.position = (flags & cursorathome) ? 0 : length();
  for (uint16_t i = length(); i < maxlen; ++i) buffer[i] = ' ';
  fieldredraw();
  draw();
  uint32_t keytime = timer::readticks();
  uint32_t blinktime = timer::readslowticks();
  bool first = true;  // no key handled yet
  keycode key = initialkey;
  for (;; key = 0) {
    while (key == 0 && timer::readslowticks() - blinktime < blinkslowticks) {
      key = keyboard::getkey();  // not the dispatching reader: "p" is a hot key
      if (key == 0) idle();
    }
    if (key == 0) {  // the blink
      blinktime = timer::readslowticks();
      fieldcursor();
      if (timeout != 0 && timer::readticks() - keytime >= timeout) {
        erase();
        return 0;
      }
      continue;
    }
    keytime = timer::readticks();
    if (ends(key, flags)) {
      erase();
      return key;
    }
    edit(key, first, flags);
    first = false;
  }
}

void fieldcursor() {
  const uint16_t n = length();
  if (state.position > n) state.position = n;
  const char under = state.position < n ? state.buffer[state.position] : ' ';
  const char one[2] = {under, '\0'};
  const auto cx = static_cast<int16_t>(state.x + widthof(state.buffer, state.position));
  const auto cy = static_cast<int16_t>(state.y + fontword(18) - state.cursorheight);
  drv().xorrect(cx, cy, static_cast<int16_t>(display::textwidth(one)), static_cast<int16_t>(state.cursorheight),
                fontword(0));
  state.shown = !state.shown;
}

void fieldredraw() {
  if (state.width != 0)
    for (uint16_t n = length(); n > 0 && display::textwidth(state.buffer) > state.width; --n) state.buffer[n - 1] = '\0';
  if (state.position > length()) state.position = length();
  drv().drawtextbox(state.buffer, state.x, state.y);
  const uint16_t drawn = display::textwidth(state.buffer);
  if (state.width != 0 && drawn < state.width)
    drv().fillrect(static_cast<int16_t>(state.x + drawn), state.y, static_cast<int16_t>(state.width - drawn),
                   static_cast<int16_t>(fontword(18)), fontword(2));
}

}  // namespace engine::textentry
