// What the editor's dialogs are made of: framed boxes drawn over the map,
// push buttons that light up under the pointer, the one-line name field,
// the error box and the two-button question.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/gfx/screen.h"

namespace quarvel::toolkit {

// The middle of the map area, where dialogs are centred.
constexpr int centrex = 400, centrey = 240;
constexpr int maxbuttons = 8;
constexpr gfx::colour linecolour = 0xFFC8C8C8, messagecolour = 0xFFC8C8F0, textcolour = 0xFFA0A0F0;
constexpr gfx::colour white = 0xFFFFFFFF;

void drawbox(int x1, int y1, int x2, int y2);
// A box of 2w x 2h half cells around the centre, with its title.
void drawdialog(int w, int h, const std::string& title);
void drawcentredtext(int y, const std::string& text, gfx::colour c);

void clearbuttons();
// Adds a button as wide as its label (beyond the table's 8 it is not added).
void addbutton(int x, int y, const std::string& label, uint16_t id);
// The id of the button clicked with the left button alone, else 0.
uint16_t pollbuttons();

struct namefield {
  int16_t maximum = 40;
  int16_t x = 216, y = 72;
  int16_t cursor = 0;
  double lastblink = 0;
  bool filenameonly = true;
  bool cursorvisible = false;
  bool redraw = false;
  bool reset = false;
};
namefield& field();
// One step of the name field on the dialog's text.
void edittextfield(std::string& text);

void showerror(const std::string& message);
// A message as the error box shows it: lines of at most 54 characters,
// broken at blanks where it can be, four lines at most.
std::vector<std::string> messagelines(const std::string& message);
// The error box without its button: frame, title and message.
void drawerror(const std::string& message);
// The question of the New, overwrite and Quit dialogs: the id of the button
// chosen, or 0 when a key ended it (a key never confirms).
uint16_t confirm(const std::string& title, const std::string& line1, const std::string& line2,
                 const std::string& yes, const std::string& no);

void waitforrelease();

}  // namespace quarvel::toolkit
