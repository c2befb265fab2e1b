// Keyboard and mouse as the editor polls them: one key at a time from a
// queue, the mouse position with its buttons and wheel counter, the held
// Shift keys, and the clock.
#pragma once

namespace quarvel::gfx {

// A character is its own code, control characters included (Ctrl+E is 5);
// the keys without a character follow.
enum keycode : int {
  nokey = 0,
  backspacekey = 8,
  enterkey = 13,
  escapekey = 27,
  firstfunctionkey = 0x101,  // F1; F12 is 0x10C
  leftkey = 0x110,
  rightkey,
  upkey,
  downkey,
  closekey,  // the window's close button
};
constexpr int functionkey(int n) { return firstfunctionkey + n - 1; }
constexpr int controlkey(char letter) { return (letter & 0x1F); }

constexpr int leftbutton = 1, rightbutton = 2, middlebutton = 4;

struct mousestate {
  int x = 0, y = 0;
  int wheel = 0;    // rises when the wheel turns away from the user
  int buttons = 0;  // leftbutton | rightbutton | middlebutton
};

// Chooses the back end: VORTAG_BACKEND=headless (with VORTAG_SCRIPT and
// VORTAG_SHOTS) or the SDL window, falling back to headless without a display.
void startlayer();

int pollkey();  // nokey when none is waiting
mousestate pollmouse();
bool shiftheld();
double seconds();
void pause(double seconds);

// Fed by the back ends.
void pushkey(int key);
void setmouseposition(int x, int y);
void setmousebuttons(int buttons);
void turnwheel(int steps);
void setshift(bool held);
void resetinput();

}  // namespace quarvel::gfx
