// The game's keyboard: its interrupt 9 routine keeps the held keys and a
// buffer of one translated key, its interrupt 16h service hands that key to
// every reader, and the dispatching reader runs the hot keys.
#pragma once

#include <cstdint>

#include "platform/cpu.h"

namespace engine::keyboard {

// The character in the low byte, or an extended code times 256; 0 = no key.
using keycode = uint16_t;
// A key reader for getkey, and a hot-key routine.
using keyreader = keycode (*)();
using routine = void (*)();

// The keys the menus, dialogs, editors and the race answer to.
namespace keys {
constexpr keycode backspace = 8, tab = 9, enter = 13, escape = 27, space = 32;
constexpr keycode f1 = 0x3B00, f10 = 0x4400, shiftf1 = 0x5400;
constexpr keycode home = 0x4700, up = 0x4800, pageup = 0x4900, left = 0x4B00, right = 0x4D00, end = 0x4F00,
                  down = 0x5000, pagedown = 0x5100, insert = 0x5200, del = 0x5300;
}  // namespace keys

constexpr int keystates = 90;  // scan codes 0 to 89
constexpr int hotkeyslots = 64;

// Takes over interrupts 9 and 16h (unless they are ours already), clears the
// key states and adds restorekeyboard to the exit list.
void initkeyboard();
// Puts both vectors back and tells the BIOS that no Shift, Ctrl or Alt key is
// held, provided initkeyboard saved them.
void restorekeyboard();
void keyboardinterrupt(pc::regs& r);  // interrupt 9
void keyboardservice(pc::regs& r);    // interrupt 16h, functions 0, 1, 2

// Whether the key of this scan code is held (0 to 89, unchecked by callers).
bool keydown(uint8_t scancode);

// Readers through interrupt 16h; 0 when no key waits.
keycode biosreadkey();
keycode peekkey();
keycode getkey();  // through the key source, biosreadkey at start
void setkeysource(keyreader source);
keyreader getkeysource();
keycode waitkey();
// getkey until a key comes or the time runs out (then 0): n fast ticks from
// now (this sets the fast deadline), or the fast deadline already set.
keycode waitkeyticks(int32_t n);
keycode waitkeydeadline();
void flushkeys();

// The dispatching reader: a hot key runs its routine and reads as 0. On a
// foreign stack (inside an interrupt) it only peeks.
keycode readkey();
// Registers routine for key; returns its slot 1 to 64, or 0 when all 64
// slots hold other routines.
int sethotkey(keycode key, routine r);
void clearhotkey(keycode key);
keycode dispatchhotkey(keycode key);

}  // namespace engine::keyboard
