// A diagnostic text console on the monochrome screen (text memory at
// B000h:0000h, 80 by 25 cells of character and attribute), with its own
// cursor and scrolling, so it never disturbs the game's display.
#pragma once

#include <cstdint>

namespace engine::debugconsole {

constexpr uint16_t textsegment = 0xB000;
constexpr uint16_t rowbytes = 160;
constexpr uint16_t screenbytes = 4000;
constexpr uint16_t bottomrow = 3840;  // offset of row 24

// Writes from the remembered cursor and remembers the new one.
void debugprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes from the cell at column, row; the remembered cursor stays.
void debugprintfat(uint16_t column, uint16_t row, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void setdebugscrolltop(int16_t row);  // clamped to 0 to 24
void setdebugattribute(uint8_t attribute);
void debugclear();   // all 2000 cells to 0 words
void debugscroll();  // rows top + 1 to 24 up one row, row 24 to 0 words

uint16_t debugcursor();  // the remembered cursor, a byte offset

}  // namespace engine::debugconsole
