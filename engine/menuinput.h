// Menu input and the mouse pointer: one poll merges the keyboard, the
// joystick and the mouse into key codes (held joystick directions and mouse
// buttons repeat), and the game draws its own pointer, shown only while the
// mouse is in use.
#pragma once

#include <cstdint>
#include <span>

#include "engine/keyboard.h"

namespace engine::menuinput {

using keyboard::keycode;

// A hot area of a screen or dialog, bounds included.
struct area {
  int16_t x1, x2, y1, y2;
};

constexpr int16_t repeatticks = 20;     // joystick and mouse-button repeat
constexpr int16_t mouseidleticks = 500;  // then the pointer goes
constexpr int cursorstates = 8;

// One poll with the 100 Hz ticks elapsed since the last: a key (hot keys act
// while it is read), else a joystick code, else a mouse-button code, else 0.
// With nothing to report it lets the machine run until the next timer tick,
// so that a menu loop never spins.
keycode pollinput(uint16_t elapsed);
// The same without the wait, for the race loop.
keycode checkinput(uint16_t elapsed);
// The direction flags of the keys at the last poll, with 20h while the left
// mouse button is held and 10h while the right one is.
uint8_t heldflags();

// The first area holding the mouse position, -1 for none or while the mouse
// is not in use.
int hittest(std::span<const area> areas);
// Polls until Space and Enter are up, no key comes and no mouse button is held.
void waitrelease();

// Whether the mouse is in use, and its last position and buttons.
bool mouseactive();
void deactivatemouse();  // also erases the pointer
int16_t mousex();
int16_t mousey();
uint16_t mousebuttons();

// The pointer: wanted or not; drawn while wanted and the mouse is in use.
void showcursor();
void hidecursor();  // callers hide it before they draw on the screen
bool cursorwanted();
void pushcursorstate();
void popcursorstate();

// The build's pointer pictures from the main shape file (the MCGA build also
// sets its palette there); forgets every earlier pointer state.
void loadmousecursors();

}  // namespace engine::menuinput
