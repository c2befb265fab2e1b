// Dialog boxes: every message, question and small menu of the game is one
// marked-up text (engine/dialogmarkup.h) framed in a box on the displayed
// screen. By mode the box returns at once, waits for input, lets the player
// choose a button or reports where its input fields are. The screen under a
// box can be saved and put back; four saved boxes can be stacked.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/memory.h"

namespace engine::dialogs {

enum mode : int {
  drawonly = 0,  // returns 0; the box stays
  waitinput = 1,  // returns 0 for Esc, 1 for any other input
  choose = 2,     // returns the chosen button, -1 for Esc
  fields = 3,     // returns the number of input fields; the box stays
  flash = 4,      // shows the box for 0.4 seconds, returns 1
};

constexpr int frameelement = 26;     // the game's frame colour
constexpr int disabledelement = 25;  // a disabled button's label
constexpr int savedboxes = 4;
constexpr int16_t centred = -1;

// Shows a box (x or y of -1 centres it). With `save` the screen under it is
// kept and, after modes 1, 2 and 4, put back; after 0 and 3 the caller puts
// it back with restorebackground. -1 without drawing anything when the
// screen cannot be saved (no memory, or four boxes saved already) or no font
// is current. Mode 2 reads one word per button from `positions` (nonzero:
// the button is disabled); mode 3 writes x and y of each field there, as many
// as it holds. A box never leaves the screen: it is moved inside and its
// rows are cut to its width.
int16_t showdialog(int mode, bool save, std::string_view text, int16_t x, int16_t y, uint16_t framecolour,
                   std::span<int16_t> positions = {}, int16_t defaultbutton = 0);
// The same for a text in emulated memory (a resource text).
int16_t showdialog(int mode, bool save, pc::farptr text, int16_t x, int16_t y, uint16_t framecolour,
                   std::span<int16_t> positions = {}, int16_t defaultbutton = 0);

// The box drawn last: x, y of its text area, its width and text height (it
// covers x .. x + width and y - 8 .. y + height + 8).
struct box {
  int16_t x, y, width, height;
};
box lastbox();

// Saves the screen area (x rounded out to whole bytes); 0 when there is not
// memory for it or four areas are saved already.
bool savebackground(int16_t left, int16_t right, int16_t top, int16_t bottom);
// Puts back the newest saved area and the drawing state of its time.
void restorebackground();
int savedcount();

// The main resource's "please wait" box, centred at the height each screen
// sets, without saving the screen; and the box that says the race's files
// did not fit.
void setpleasewaitheight(int16_t y);
void pleasewait();
void memoryerrorbox();

// Whether a box can be shown: the main resource is open and a font current.
bool dialogsready();
// A screen-element colour of the build.
uint16_t elementcolour(int element);

}  // namespace engine::dialogs
