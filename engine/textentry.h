// The text-entry field: one line typed on the displayed screen in the
// current font, with a blinking cursor, insert and overwrite modes, an idle
// routine run while no key comes, and an optional time-out. One field at a
// time: its state is the module's.
#pragma once

#include <cstdint>

#include "engine/keyboard.h"

namespace engine::textentry {

using keyboard::keycode;

// Bits of editfield's flags.
constexpr uint16_t startempty = 0x01;
constexpr uint16_t cursorathome = 0x02;  // else at the end of the initial text
constexpr uint16_t keepinitialtext = 0x04;  // else the first printable key clears it
constexpr uint16_t downstaysopen = 0x08;
constexpr uint16_t tabstaysopen = 0x10;

// Edits `buffer` (maxlen characters and a NUL) at (x, y), no wider than
// `width` pixels (0: no limit). `initialkey` (0 for none) is handled before any
// key is read. `idle` runs while no key comes and must let the machine run
// (pc::idle). Returns the ending key: 13, 27, 4800h (Up), 5000h (Down), 9
// (Tab), or 0 when `timeout` fast ticks (0: none) passed without a key. The
// text stays padded with blanks to maxlen.
keycode editfield(uint16_t flags, char* buffer, keycode initialkey, uint16_t maxlen, uint16_t width, int16_t x,
                  int16_t y, void (*idle)(), uint32_t timeout);

// Draw or erase the cursor (one exclusive-or), and draw the text.
void fieldcursor();
void fieldredraw();

}  // namespace engine::textentry
