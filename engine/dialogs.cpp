/*
 * Shows dialogs described by mark-up text. A call parses the text, lays its rows, fields and
 * buttons out in screen coordinates, optionally saves what lies under the box, draws it and then
 * runs the chosen mode. Saved backgrounds form a small stack that must be undone in reverse order,
 * and the drawing target and font colours are handed back as they were found. The layout is
 * finished before anything is drawn, so drawing and hit testing share the same places.
 */
#include "engine/dialogs.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "drivers/mcga/driver.h"
#include "engine/dialogmarkup.h"
#include "engine/display.h"
#include "engine/memory.h"
#include "engine/menuinput.h"
#include "engine/texts.h"
#include "engine/timer.h"
#include "engine/toolkit.h"
#include "platform/modulestate.h"

namespace engine::dialogs {
namespace {

constexpr uint32_t textlimit = 2048;  // bytes of a dialog text read at most
constexpr int16_t screenwidth = 320, screenheight = 200;
constexpr int16_t margin = 8;          // from the box's edge to its text
constexpr int16_t narrowest = 32;
constexpr int16_t halfrow = 4, buttonhalfrow = 3;
constexpr uint32_t flashslowticks = 8;
constexpr uint16_t windowextra = 18;  // bytes of a saved area beyond its pixels

struct savedbox {
  pc::farptr window;
  display::drawstate drawstate;
};

// The first depth entries of saved are in use, the newest at depth - 1.
struct dialogsstate {
  std::array<savedbox, savedboxes> saved{};
  int depth = 0;
  box last{};
  int16_t pleasewaity = 180;
};
pc::modulestate<dialogsstate> self;

// Dereferences the current driver, so one must be installed before anything here is called.
const driver::entries& drv() { return *driver::current; }
uint16_t white() { return drv().colours.logicalcolours[14]; }

uint16_t width(const std::string& text) { return display::textwidth(text.c_str()); }

// The box with its rows, fields and buttons in screen places.
struct placedrow {
  std::string text;
  int16_t y;
};
struct placedbutton {
  std::string label;
  int16_t x, y;
  menuinput::area hot;
};
// The box's x and width include the margins at the sides, but its y and height cover the text rows
// alone; drawing and saving add the margin above and below themselves.
struct laidout {
  box b{};
  std::vector<placedrow> rows;
  std::vector<std::array<int16_t, 2>> fields;
  std::vector<placedbutton> buttons;
};

// The characters of the text that fit in `room` pixels.
std::string cut(const std::string& text, int32_t room) {
  int32_t used = 0;
  size_t n = 0;
  for (; n < text.size(); ++n) {
    const char one[2] = {text[n], '\0'};
    used += display::textwidth(one);
    if (used > room) break;
  }
  return text.substr(0, n);
}

// Measuring takes the larger half row of 4 pixels even among the buttons, where drawing advances
// by 3, so the measured height is never less than the rows need.
int16_t advance(const dialogmarkup::row& r, uint16_t lineheight, bool measuring) {
  if (r.end == ']') return static_cast<int16_t>(lineheight);
  if (r.end == '}') return measuring || !r.buttons ? halfrow : buttonhalfrow;
  return 0;
}

laidout layout(const dialogmarkup::markup& m, int16_t x, int16_t y, uint16_t lineheight) {
  // Rows that would not fit on the screen are left out; an unended last row
  // that holds labels takes a row of room so that they stay inside the box.
  int32_t widest = narrowest, height = 0;
  size_t rows = 0;
  for (const dialogmarkup::row& r : m.rows) {
    const bool labels = r.end == 0 && r.buttons && !r.text.empty();
    const int32_t step = labels ? lineheight : advance(r, lineheight, true);
    // Stops at the first row that does not fit within 184 pixels. Only places on later rows are
    // lost, so the remaining buttons and fields keep their numbers.
    if (height + step > screenheight - 2 * margin) break;
    height += step;
    if (r.end != 0 || labels) widest = std::max<int32_t>(widest, width(r.text));
    ++rows;
  }
  laidout l;
  // Adding 24 before rounding down to a multiple of 8 leaves room for both margins: a widest row
  // of 100 gives 124, then 120, and so 104 pixels for text. Only the cap at the screen's width can
  // make rows too long, and cut shortens those.
  const auto w = static_cast<int16_t>(std::min<int32_t>((widest + 24) & ~7, screenwidth));
  const auto h = static_cast<int16_t>(height);
  // A box 120 wide starts at (320 - 120) / 2 = 100, rounded down to 96.
  if (x == centred) x = static_cast<int16_t>(((screenwidth - w) / 2) & ~7);
  if (y == centred) y = static_cast<int16_t>((screenheight - h) / 2);
  x = std::clamp<int16_t>(x, 0, static_cast<int16_t>(screenwidth - w));
  // The height is at most 184, so the upper bound never falls below the margin, as clamp requires.
  y = std::clamp<int16_t>(y, margin, static_cast<int16_t>(screenheight - margin - h));
  l.b = {x, y, w, h};
  const int32_t room = w - 2 * margin;
  const auto textx = static_cast<int16_t>(x + margin);
  std::vector<int16_t> rowy;
  auto rowtop = static_cast<int16_t>(y + 1);
  for (size_t i = 0; i < rows; ++i) {
    const dialogmarkup::row& r = m.rows[i];
    // One entry for each kept row, drawn or not, so the row index of a field or button can be used
    // directly.
    rowy.push_back(rowtop);
    // The unended last row is not drawn as text; its labels come from drawlabels.
    if (r.end != 0) l.rows.push_back({cut(r.text, room), rowtop});
    rowtop = static_cast<int16_t>(rowtop + advance(r, lineheight, false));
  }
  auto placex = [&](const dialogmarkup::place& p) {
    const std::string before = m.rows[p.row].text.substr(0, p.column);
    return static_cast<int16_t>(textx + std::min<int32_t>(width(before), room));
  };
  for (const dialogmarkup::place& f : m.fields)
    if (f.row < rows) l.fields.push_back({placex(f), rowy[f.row]});
  for (const dialogmarkup::button& b : m.buttons) {
    if (b.at.row >= rows) continue;
    const int16_t bx = placex(b.at), by = rowy[b.at.row];
    // A label gets only the room right of its start, so it may be cut to nothing but cannot leave
    // the text area.
    const std::string label = cut(b.label, room - (bx - textx));
    l.buttons.push_back({label, bx, by,
                         {bx, static_cast<int16_t>(bx + width(label) - 1), by,
                          static_cast<int16_t>(by + lineheight - 1)}});
  }
  // Comparing the first three buttons decides for all of them; two buttons, even one above the
  // other, keep hot areas as wide as their labels.
  if (l.buttons.size() > 2 && l.buttons[0].x == l.buttons[1].x && l.buttons[1].x == l.buttons[2].x)
    for (placedbutton& b : l.buttons) {  // a vertical list: the whole row is the button
      b.hot.x1 = textx;
      b.hot.x2 = static_cast<int16_t>(x + w - margin - 1);
    }
  return l;
}

void drawbox(const laidout& l, uint16_t framecolour) {
  const box& b = l.b;
  drv().drawvisible();
  // For a box at (96, 80) of 120 by 40 the window runs from 96 to 216 and from 72 to 128, and the
  // frame lies 4 pixels inside it, from (100, 76) to (212, 124).
  drv().setclip(b.x, static_cast<int16_t>(b.x + b.width), static_cast<int16_t>(b.y - margin),
                static_cast<int16_t>(b.y + b.height + margin));
  drv().clearwindow(0);
  const auto left = static_cast<int16_t>(b.x + 4), top = static_cast<int16_t>(b.y - 4);
  const auto right = static_cast<int16_t>(b.x + b.width - 4), bottom = static_cast<int16_t>(b.y + b.height + 4);
  drv().fillrect(left, top, static_cast<int16_t>(right - left + 1), 1, framecolour);
  drv().fillrect(left, bottom, static_cast<int16_t>(right - left + 1), 1, framecolour);
  drv().fillrect(left, top, 1, static_cast<int16_t>(bottom - top + 1), framecolour);
  drv().fillrect(right, top, 1, static_cast<int16_t>(bottom - top + 1), framecolour);
  drv().setfontcolours(white(), 0);
  for (const placedrow& r : l.rows) drv().drawtextbox(r.text.c_str(), static_cast<int16_t>(b.x + margin), r.y);
}

// Repaints each label, so the old selection loses its highlight in the same pass. Buttons beyond
// the end of disabled count as enabled. The font colours are left changed; showdialog restores
// them.
void drawlabels(const laidout& l, int selected, std::span<const int16_t> disabled) {
  for (size_t i = 0; i < l.buttons.size(); ++i) {
    const bool off = i < disabled.size() && disabled[i] != 0;
    if (static_cast<int>(i) == selected && !off) drv().setfontcolours(0, white());
    else drv().setfontcolours(off ? elementcolour(disabledelement) : white(), 0);
    drv().drawtextbox(l.buttons[i].label.c_str(), l.buttons[i].x, l.buttons[i].y);
  }
}

using keycode = uint16_t;

keycode lowered(keycode key) { return key >= 'A' && key <= 'Z' ? static_cast<keycode>(key + 32) : key; }

bool isdisabled(std::span<const int16_t> disabled, int i) {
  return i >= 0 && static_cast<size_t>(i) < disabled.size() && disabled[static_cast<size_t>(i)] != 0;
}

// The next enabled button from `from` in steps of `step`, wrapping; `from`
// itself when every button is disabled.
int stepselection(int from, int step, int count, std::span<const int16_t> disabled) {
  for (int n = 1; n <= count; ++n) {
    // The second addition of count keeps the index from going negative: from 0 by -1 with 3
    // buttons gives -1, then 2. The last round returns to the starting button, so a sole enabled
    // button finds itself.
    const int i = ((from + step * n) % count + count) % count;
    if (!isdisabled(disabled, i)) return i;
  }
  return from;
}

// Returns the index of the chosen button, or -1 for escape or when there are no buttons. If all
// are disabled, the selection rests on a disabled one and only escape ends the loop.
int16_t choosebutton(const laidout& l, std::span<const int16_t> disabled, int16_t defaultbutton) {
  const int count = static_cast<int>(l.buttons.size());
  if (count == 0) return -1;
  int selected = std::clamp<int>(defaultbutton, 0, count - 1);
  if (isdisabled(disabled, selected)) selected = stepselection(selected, 1, count, disabled);
  // Letters choose only when there are exactly two buttons: labels " Yes" and "No" give y and n. A
  // zero entry stands for a blank label and matches no key.
  std::array<char, 2> hotletters{};
  if (count == 2)
    for (int i = 0; i < 2; ++i) {
      const std::string& label = l.buttons[static_cast<size_t>(i)].label;
      const size_t first = label.find_first_not_of(' ');
      if (first != std::string::npos) hotletters[static_cast<size_t>(i)] = static_cast<char>(lowered(static_cast<uint8_t>(label[first])));
    }
  std::vector<menuinput::area> hot;
  for (const placedbutton& b : l.buttons) hot.push_back(b.hot);
  int drawn = -1;
  bool released = false;
  for (;;) {
    if (selected != drawn) {
      menuinput::hidecursor();
      drawlabels(l, selected, disabled);
      menuinput::showcursor();
      drawn = selected;
      // Done once, after the first drawing, so that the key or button press that opened the dialog
      // is not taken as its answer.
      if (!released) menuinput::waitrelease();
      released = true;
    }
    keycode key = menuinput::pollinput(toolkit::elapsedticks());
    const int hit = menuinput::hittest(hot);
    // Comes before the test for enter, so an enter in the same pass takes the button under the
    // pointer.
    if (hit >= 0 && !isdisabled(disabled, hit)) selected = hit;
    for (int i = 0; i < 2 && count == 2; ++i)
      if (key != 0 && key < 0x100 && hotletters[static_cast<size_t>(i)] != 0 &&
          lowered(key) == static_cast<uint8_t>(hotletters[static_cast<size_t>(i)]) && !isdisabled(disabled, i)) {
        selected = i;
        // Turns the letter into an enter, so that it leaves through the same exit as a confirmed
        // selection.
        key = keyboard::keys::enter;
      }
    if ((key == keyboard::keys::enter || key == keyboard::keys::space) && !isdisabled(disabled, selected)) {
      // Waits here too, so that the press does not carry over into whatever the caller polls next.
      menuinput::waitrelease();
      return static_cast<int16_t>(selected);
    }
    if (key == keyboard::keys::escape) {
      menuinput::waitrelease();
      return -1;
    }
    if (key == keyboard::keys::up || key == keyboard::keys::left) selected = stepselection(selected, -1, count, disabled);
    if (key == keyboard::keys::down || key == keyboard::keys::right) selected = stepselection(selected, 1, count, disabled);
  }
}

// Returns 0 for escape and 1 for other input, after the release.
int16_t waitforinput() {
  keycode key = 0;
  while (key == 0) key = menuinput::pollinput(toolkit::elapsedticks());
  menuinput::waitrelease();
  return key == keyboard::keys::escape ? 0 : 1;
}

// Falls back on a word in the font's own segment when the toolkit gives no glyph height, so a font
// must be loaded. The 2 added pixels separate the rows.
uint16_t lineheight() {
  const uint16_t glyphs = toolkit::dialogglyphheight();
  return static_cast<uint16_t>((glyphs ? glyphs : pc::peek16(pc::farptr(drv().fontsegment(), 14))) + 2);
}

}  // namespace

// Returns -1 without drawing when no font is loaded or the background cannot be saved. Otherwise
// the result depends on the mode: the input's outcome, the button's index, the number of fields, 1
// after a flash, or 0. The span positions serves two ends: disabled flags going in for choose, and
// x, y pairs coming out for fields.
int16_t showdialog(int mode, bool save, std::string_view text, int16_t x, int16_t y, uint16_t framecolour,
                   std::span<int16_t> positions, int16_t defaultbutton) {
  if (drv().fontsegment() == 0) return -1;
  const laidout l = layout(dialogmarkup::parse(text), x, y, lineheight());
  const bool pointer = menuinput::cursorwanted();
  // The pointer has to be off the screen before the background is saved, or its image would be
  // saved and put back with it.
  menuinput::hidecursor();
  const box& b = l.b;
  if (save && !savebackground(b.x, static_cast<int16_t>(b.x + b.width), static_cast<int16_t>(b.y - margin),
                              static_cast<int16_t>(b.y + b.height + margin))) {
    if (pointer) menuinput::showcursor();
    return -1;
  }
  self.last = b;
  // The box may open in the middle of someone else's drawing: their target
  // and font colours are theirs again afterwards.
  display::drawstate target;
  display::getdrawstate(&target);
  driver::fontstate font;
  drv().savefont(&font);
  drawbox(l, framecolour);
  menuinput::showcursor();
  int16_t result = 0;
  switch (mode) {
    case waitinput: result = waitforinput(); break;
    case choose: result = choosebutton(l, positions, defaultbutton); break;
    case fields:
      result = static_cast<int16_t>(l.fields.size());
      // Writes only whole pairs that fit in the span, while the result still counts all the
      // fields.
      for (size_t i = 0; i < l.fields.size() && 2 * i + 1 < positions.size(); ++i) {
        positions[2 * i] = l.fields[i][0];
        positions[2 * i + 1] = l.fields[i][1];
      }
      break;
    case flash:
      timer::waitslowticks(flashslowticks);
      result = 1;
      break;
    default: break;
  }
  drv().restorefont(&font);
  display::setdrawstate(&target);
  // In the other modes the box stays on the screen, and a caller that asked for saving must call
  // restorebackground itself.
  if (save && (mode == waitinput || mode == choose || mode == flash)) restorebackground();
  return result;
}

int16_t showdialog(int mode, bool save, pc::farptr text, int16_t x, int16_t y, uint16_t framecolour,
                   std::span<int16_t> positions, int16_t defaultbutton) {
  return showdialog(mode, save, pc::peekstring(text, textlimit), x, y, framecolour, positions, defaultbutton);
}

// Remains from the latest dialog drawn, even after its background has been restored.
box lastbox() { return self.last; }

// Pushes a screen area onto the stack and leaves the pointer hidden; restorebackground shows it
// again. The checks come before any change, so a refusal leaves everything as it was.
bool savebackground(int16_t left, int16_t right, int16_t top, int16_t bottom) {
  if (self.depth >= savedboxes) return false;  // refused: the stack holds four
  const uint16_t perbyte = drv().startup.pixelsperbyte;
  // Widens the area to whole bytes: with 4 pixels to a byte and a mask of 0xFFFC, 97 to 217 would
  // become 96 to 220.
  left = static_cast<int16_t>(left & drv().startup.xalignmask);
  right = static_cast<int16_t>((right + perbyte - 1) & drv().startup.xalignmask);
  const auto w = static_cast<uint16_t>(right - left), h = static_cast<uint16_t>(bottom - top);
  const uint32_t needed = uint32_t{w} * h / (perbyte * drv().startup.planecount) + windowextra;
  const pc::farptr markword = drv().rowtablespace();
  // The first word of the row table space marks where its free part begins, and the tables follow
  // that word, so an unused space gives 0.
  const uint32_t used = pc::peek16(markword) - (markword.off + 2u);
  if (memory::largestfreebytes() < needed || used + driver::windowrowbytes(h) >= driver::rowtablespacesize)
    return false;
  menuinput::hidecursor();
  savedbox& s = self.saved[static_cast<size_t>(self.depth)];
  s.window = drv().windowdef(w, h, 15);
  // Taken before drawvisible changes the target, so that the caller's own target can be set again
  // after the copy.
  display::getdrawstate(&s.drawstate);
  drv().drawvisible();
  drv().getshapexy(display::windowblock(s.window), left, top);
  display::setdrawstate(&s.drawstate);
  ++self.depth;
  return true;
}

// Pops the newest area, so calls must come in the reverse order of the saves; with nothing saved
// it does nothing. The pixels go back before their window is released.
void restorebackground() {
  if (self.depth == 0) return;
  const savedbox& s = self.saved[static_cast<size_t>(--self.depth)];
  menuinput::hidecursor();
  drv().drawvisible();
  drv().putshapepos(display::windowblock(s.window));
  display::setdrawstate(&s.drawstate);
  display::releasewindow(s.window);
  menuinput::showcursor();
}

int savedcount() { return self.depth; }

// Takes effect at the next pleasewait, where layout still clamps it to the screen.
void setpleasewaitheight(int16_t y) { self.pleasewaity = y; }

// Saves nothing, so the box stays until the caller draws over it, and restorebackground must not
// be called for it.
void pleasewait() {
  showdialog(drawonly, false, texts::locatetext(texts::mainresource(), "wai"), centred, self.pleasewaity,
             elementcolour(frameelement));
}

void memoryerrorbox() {
  showdialog(waitinput, true, texts::locatetext(texts::mainresource(), "mer"), centred, centred,
             elementcolour(frameelement));
}

// Worth asking before pleasewait or memoryerrorbox, which look their texts up in the main resource
// without testing it.
bool dialogsready() { return !texts::mainresource().isnull() && drv().fontsegment() != 0; }

// The index is used as it comes, so it must be one of the driver's elements.
uint16_t elementcolour(int element) { return drv().colours.elementcolours[element]; }

}  // namespace engine::dialogs
