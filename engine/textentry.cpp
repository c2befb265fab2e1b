/*
 * Edits one line of text in the caller's buffer, key by key. editfield sets up the shared state,
 * then loops: a key that ends the field returns, another goes to edit, and a wait without a key
 * blinks the cursor. Because the cursor is drawn by exclusive-or at a place worked out from the
 * text, position and height, edit erases it before changing these and draws it again afterwards.
 */
#include "engine/textentry.h"

#include <cstring>
#include <string>

#include "drivers/mcga/driver.h"
#include "engine/display.h"
#include "engine/timer.h"
#include "platform/modulestate.h"

namespace engine::textentry {
namespace {

using namespace keyboard::keys;
constexpr uint16_t overwriteheight = 1, insertheight = 8;
constexpr uint32_t blinkslowticks = 4;  // 0.2 seconds

struct textentrystate {
  // The caller's memory, maxlen + 1 bytes; editfield must set it before fieldcursor or fieldredraw
  // is used.
  char* buffer = nullptr;
  int16_t x = 0, y = 0;
  uint16_t width = 0;
  uint16_t maxlen = 0;
  uint16_t position = 0;
  uint16_t cursorheight = overwriteheight;
  bool shown = false;
};
pc::modulestate<textentrystate> self;

const driver::entries& drv() { return *driver::current; }

uint16_t fontword(uint16_t offset) { return pc::peek16(pc::farptr(drv().fontsegment(), offset)); }
// The font's foreground (0) or background (2) as the build's colour word.
uint16_t fieldcolour(uint16_t offset) { return static_cast<uint16_t>(fontword(offset) * drv().startup.fontcolourfactor); }

// Counts the padding blanks too, so once the text is padded it is maxlen unless fieldredraw has
// cut the text.
uint16_t length() { return static_cast<uint16_t>(std::strlen(self.buffer)); }

uint16_t widthof(const char* text, size_t n) { return display::textwidth(std::string(text, n).c_str()); }

void erase() {
  if (self.shown) fieldcursor();
}

void draw() {
  if (!self.shown) fieldcursor();
}

// Moves the characters behind `from` one place left; the text's last place
// becomes a blank.
void closegap(uint16_t from) {
  const uint16_t n = length();
  if (from >= n) return;
  // With "abcd" and from 1, two bytes move and the last place is blanked: "acd ".
  std::memmove(self.buffer + from, self.buffer + from + 1, n - from - 1);
  self.buffer[n - 1] = ' ';
}

void typed(char c, bool firstkey, uint16_t flags) {
  if (self.position >= self.maxlen) return;
  if (firstkey && !(flags & keepinitialtext)) {
    std::memset(self.buffer, ' ', self.maxlen);
    self.position = 0;
  }
  // Insert mode pushes the rest right and drops the last character: with maxlen 5, X typed at
  // position 1 turns "abcde" into "aXbcd". At the last place there is nothing to push.
  if (self.cursorheight == insertheight && self.maxlen >= 2 && self.position <= self.maxlen - 2)
    std::memmove(self.buffer + self.position + 1, self.buffer + self.position, self.maxlen - 1 - self.position);
  self.buffer[self.position] = c;
  ++self.position;
  fieldredraw();
}

// One key other than the ending keys; false when it is not handled.
bool edit(keycode key, bool firstkey, uint16_t flags) {
  if (key >= 32 && key <= 122) {
    erase();
    typed(static_cast<char>(key), firstkey, flags);
  } else if (key == backspace) {
    if (self.position == 0) return false;
    erase();
    closegap(--self.position);
    fieldredraw();
  } else if (key == del) {
    if (self.position >= self.maxlen || self.position >= length()) return false;
    erase();
    closegap(self.position);
    fieldredraw();
  } else if (key == home || key == left || key == right || key == end) {
    erase();
    if (key == home) self.position = 0;
    if (key == left && self.position > 0) --self.position;
    if (key == right && self.position < self.maxlen) ++self.position;
    if (key == end) self.position = length();
  } else if (key == insert) {
    erase();
    self.cursorheight = self.cursorheight == overwriteheight ? insertheight : overwriteheight;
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
  self = {buffer, x, y, width, maxlen, 0, overwriteheight, false};
  buffer[maxlen] = '\0';
  if (flags & startempty) buffer[0] = '\0';
  // Taken before the padding, after which length() would put the cursor behind the blanks.
  self.position = (flags & cursorathome) ? 0 : length();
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
      // The time-out is looked at only on a blink, so it can end the field about one blink late.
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
    // Even a key that edit ignores counts as the first, so later typing no longer clears the
    // initial text.
    first = false;
  }
}

void fieldcursor() {
  const uint16_t n = length();
  if (self.position > n) self.position = n;
  const char under = self.position < n ? self.buffer[self.position] : ' ';
  const char one[2] = {under, '\0'};
  const auto cx = static_cast<int16_t>(self.x + widthof(self.buffer, self.position));
  // Both cursors rest on the font's bottom row: with y 100 and a font height of 8, the overwrite
  // cursor starts at 107 and the insert cursor at 100.
  const auto cy = static_cast<int16_t>(self.y + fontword(18) - self.cursorheight);
  drv().xorrect(cx, cy, static_cast<int16_t>(display::textwidth(one)), static_cast<int16_t>(self.cursorheight),
                fieldcolour(0));
  self.shown = !self.shown;
}

// The cut is made in the buffer itself, from the end, so padding goes first: at 8 pixels a
// character, a width of 40 leaves five characters.
void fieldredraw() {
  if (self.width != 0)
    for (uint16_t n = length(); n > 0 && display::textwidth(self.buffer) > self.width; --n) self.buffer[n - 1] = '\0';
  if (self.position > length()) self.position = length();
  drv().drawtextbox(self.buffer, self.x, self.y);
  const uint16_t drawn = display::textwidth(self.buffer);
  // Wipes what a wider earlier text left behind; without a width limit nothing is wiped.
  if (self.width != 0 && drawn < self.width)
    drv().fillrect(static_cast<int16_t>(self.x + drawn), self.y, static_cast<int16_t>(self.width - drawn),
                   static_cast<int16_t>(fontword(18)), fieldcolour(2));
}

}  // namespace engine::textentry
