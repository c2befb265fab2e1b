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
