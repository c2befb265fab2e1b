/*
 * Formats text into one shared line buffer and feeds it character by character to put, which
 * writes straight into text memory. The cursor is a byte offset that put moves in its caller's
 * copy; only debugprintf stores the result as the remembered cursor.
 */
#include "engine/debugconsole.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "platform/memory.h"
#include "platform/modulestate.h"

namespace engine::debugconsole {
namespace {

constexpr uint16_t lastrow = 24;
constexpr uint16_t tabbytes = 16;  // 8 columns
constexpr uint16_t linebuffersize = 256;

struct consolestate {
  uint16_t cursor = bottomrow;
  uint8_t scrolltop = 0;
  uint8_t attribute = 0x07;
  char line[linebuffersize] = {};
};
pc::modulestate<consolestate> self;

pc::farptr cell(uint16_t offset) { return pc::farptr(textsegment, offset); }

void scrolltobottom(uint16_t& cursor) {
  debugscroll();
  cursor = bottomrow;
}

void put(char c, uint16_t& cursor) {
  const auto ch = static_cast<uint8_t>(c);
  if (ch >= 0x20) {
    // Scrolling waits for the next printable character, so a full bottom row, or a newline that
    // left the cursor at 4000, does not yet cost the top row.
    if (cursor >= screenbytes) scrolltobottom(cursor);
    pc::poke8(cell(cursor), ch);
    pc::poke8(cell(cursor + 1), self.attribute);
    cursor = static_cast<uint16_t>(cursor + 2);
  } else if (ch == '\n') {
    if (cursor > bottomrow) {
      scrolltobottom(cursor);
    } else {
      // From offset 330 the row is 330 / 160 = 2, so the cursor goes to 480.
      cursor = static_cast<uint16_t>((cursor / rowbytes + 1) * rowbytes);
    }
  } else if (ch == '\b') {
    if (cursor > 0) cursor = static_cast<uint16_t>(cursor - 2);
  } else if (ch == '\f') {
    debugclear();
    cursor = 0;
  } else if (ch == '\t') {
    cursor = static_cast<uint16_t>((cursor / tabbytes + 1) * tabbytes);
  }
}

// Formats into the line buffer (cut at its size) and writes it from cursor.
uint16_t output(uint16_t cursor, const char* format, va_list arguments) {
  // At most 255 characters survive, as vsnprintf keeps the last byte for the NUL that ends the
  // loop below.
  std::vsnprintf(self.line, sizeof self.line, format, arguments);
  for (const char* p = self.line; *p != '\0'; ++p) put(*p, cursor);
  return cursor;
}

}  // namespace

void debugprintf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  self.cursor = output(self.cursor, format, arguments);
  va_end(arguments);
}

// Column 5 of row 10 is offset 1610. Text running off the bottom still scrolls the whole area.
void debugprintfat(uint16_t column, uint16_t row, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  output(static_cast<uint16_t>(row * rowbytes + column * 2), format, arguments);
  va_end(arguments);
}

void setdebugscrolltop(int16_t row) { self.scrolltop = static_cast<uint8_t>(std::clamp<int16_t>(row, 0, lastrow)); }
void setdebugattribute(uint8_t attribute) { self.attribute = attribute; }

void debugclear() { pc::fill(cell(0), 0, screenbytes); }

void debugscroll() {
  const uint16_t top = uint16_t{self.scrolltop} * rowbytes;
  // With top row 2, 3520 bytes move from offset 480 to 320; with top row 24 nothing moves and the
  // row is only cleared.
  pc::copy(cell(top), cell(top + rowbytes), bottomrow - top);
  pc::fill(cell(bottomrow), 0, rowbytes);
}

uint16_t debugcursor() { return self.cursor; }

}  // namespace engine::debugconsole
