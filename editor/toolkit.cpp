/*
 * Draws the dialogs and runs them by polling. The buttons, the hovered one and the single name
 * field are shared by all dialogs, so only one can be active at a time. A dialog draws its box,
 * clears the buttons, adds its own, which paints them, and calls pollbuttons until it returns an
 * id. Since 0 means no press, a button needs an id other than 0.
 */
#include "editor/toolkit.h"

#include <algorithm>
#include <array>

#include "editor/gfx/input.h"
#include "editor/gfx/text.h"
#include "editor/render.h"

namespace quarvel::toolkit {

namespace {

constexpr gfx::colour boxcolour = render::panelcolour;
constexpr double blinkinterval = 0.2;
// What the error box holds between its frames, and above its button.
constexpr size_t messagewidth = 54, maxmessagelines = 4;

struct dialogbutton {
  int16_t x1, y1, x2, y2;
  uint16_t id;
  std::string label;
};

struct toolkitstate {
  std::array<dialogbutton, maxbuttons> buttons{};
  int8_t count = 0;
  int hovered = 0;  // 1-based; survives from one dialog to the next
  namefield name;
};
toolkitstate state;

void drawbutton(const dialogbutton& b, bool highlighted) {
  gfx::lockscreen();
  if (highlighted) {
    gfx::fillbox(b.x1, b.y1, b.x2, b.y2, linecolour);
    gfx::drawtext(b.x1 + 8, b.y1 + 8, b.label, boxcolour);
  } else {
    gfx::outlinebox(b.x1, b.y1, b.x2, b.y2, linecolour);
    gfx::outlinebox(b.x1 + 1, b.y1 + 1, b.x2 - 1, b.y2 - 1, linecolour);
    gfx::fillbox(b.x1 + 2, b.y1 + 2, b.x2 - 2, b.y2 - 2, boxcolour);
    gfx::drawtext(b.x1 + 8, b.y1 + 8, b.label, linecolour);
  }
  gfx::unlockscreen();
}

bool filenamecharacter(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

}  // namespace

void drawbox(int x1, int y1, int x2, int y2) {
  gfx::lockscreen();
  gfx::fillbox(x1, y1, x2, y2, boxcolour);
  gfx::outlinebox(x1 + 2, y1 + 2, x2 - 2, y2 - 2, linecolour);
  gfx::outlinebox(x1 + 3, y1 + 3, x2 - 3, y2 - 3, linecolour);
  gfx::unlockscreen();
}

void drawdialog(int w, int h, const std::string& title) {
  gfx::lockscreen();
  // w and h count steps of 16 pixels, half to each side of the centre: a w of 28 gives 224 pixels
  // each way, 448 in all.
  drawbox(centrex - 8 * w, centrey - 8 * h, centrex + 8 * w, centrey + 8 * h);
  if (!title.empty()) {
    gfx::drawtext(centrex - 4 * static_cast<int>(title.size()), centrey - 8 * h + 10, title, white);
    gfx::outlinebox(centrex - 8 * (w - 6), centrey - 8 * h + 32, centrex + 8 * (w - 6), centrey - 8 * h + 33,
                    linecolour);
  }
  gfx::unlockscreen();
}

void drawcentredtext(int y, const std::string& text, gfx::colour c) {
  gfx::lockscreen();
  gfx::drawtext(centrex - 4 * static_cast<int>(text.size()), y, text, c);
  gfx::unlockscreen();
}

// Only the count is reset. The hovered number stays, which is why pollbuttons checks it against
// the count.
void clearbuttons() { state.count = 0; }

void addbutton(int x, int y, const std::string& label, uint16_t id) {
  // A button beyond the maximum is dropped without notice and is not drawn.
  if (state.count >= maxbuttons) return;
  dialogbutton& b = state.buttons[static_cast<size_t>(state.count++)];
  // The label has 8 pixels of margin at each side: "   OK   " is 8 characters, so x2 is x + 80.
  b = {static_cast<int16_t>(x), static_cast<int16_t>(y),
       static_cast<int16_t>(x + 8 * static_cast<int>(label.size()) + 16), static_cast<int16_t>(y + 31), id,
       label};
  drawbutton(b, false);
}

uint16_t pollbuttons() {
  gfx::mousestate mouse = gfx::pollmouse();
  int hovered = 0;
  // Where buttons overlap, the one added first wins.
  for (int i = 0; i < state.count && hovered == 0; ++i) {
    const dialogbutton& b = state.buttons[static_cast<size_t>(i)];
    if (b.x1 <= mouse.x && mouse.x <= b.x2 && b.y1 <= mouse.y && mouse.y <= b.y2) hovered = i + 1;
  }
  // Buttons are repainted only when the hover changes, so polling in a tight loop does not redraw
  // them each time.
  if (hovered != state.hovered) {
    // The old number can come from an earlier dialog with more buttons and then has nothing to
    // unhighlight.
    if (state.hovered >= 1 && state.hovered <= state.count)
      drawbutton(state.buttons[static_cast<size_t>(state.hovered - 1)], false);
    if (hovered != 0) drawbutton(state.buttons[static_cast<size_t>(hovered - 1)], true);
    state.hovered = hovered;
  }
  // The left button must be the only one down. The id comes back at each poll while it is held, so
  // a caller that goes on to other clicks should wait for the release.
  if (hovered == 0 || mouse.buttons != gfx::leftbutton) return 0;
  return state.buttons[static_cast<size_t>(hovered - 1)].id;
}

namefield& field() { return state.name; }

// Does one step of editing: at most one key, the blink, and a repaint if something changed. The
// caller repeats it, and sets reset to start with the cursor at the front.
void edittextfield(std::string& text) {
  namefield& f = state.name;
  double now = gfx::seconds();
  if (f.reset) {
    f.lastblink = now;
    f.cursorvisible = f.redraw = true;
    f.cursor = 0;
    f.reset = false;
  }
  // The caller owns the text and may have shortened it; a cursor past the end would make insert or
  // erase throw.
  f.cursor = std::min<int16_t>(f.cursor, static_cast<int16_t>(text.size()));
  int key = gfx::pollkey();
  bool printable = key >= ' ' && key <= '~';
  if (printable && (filenamecharacter(key) || !f.filenameonly)) {
    // A full field swallows the key.
    if (static_cast<int>(text.size()) < f.maximum) {
      text.insert(static_cast<size_t>(f.cursor++), 1, static_cast<char>(key));
      f.redraw = true;
    }
  } else if (key == gfx::backspacekey && f.cursor > 0) {
    text.erase(static_cast<size_t>(--f.cursor), 1);
    f.redraw = true;
  } else if (key == gfx::rightkey && f.cursor < static_cast<int>(text.size())) {
    ++f.cursor, f.redraw = true;
  } else if (key == gfx::leftkey && f.cursor > 0) {
    --f.cursor, f.redraw = true;
  }
  if (now - f.lastblink > blinkinterval) {
    f.cursorvisible = !f.cursorvisible;
    f.lastblink = now;
    f.redraw = true;
  }
  if (!f.redraw) return;
  gfx::lockscreen();
  // The cleared area is one character wider than the maximum, since the cursor can stand after the
  // last one: with a maximum of 8 it covers 9 columns.
  gfx::fillbox(f.x, f.y, f.x + 8 * f.maximum + 7, f.y + 15, boxcolour);
  gfx::drawtext(f.x, f.y, text, textcolour);
  // The cursor block is painted over the text and hides the character under it until the next
  // blink.
  if (f.cursorvisible) gfx::fillbox(f.x + 8 * f.cursor, f.y, f.x + 8 * f.cursor + 7, f.y + 15, linecolour);
  gfx::unlockscreen();
  f.redraw = false;
}

void waitforrelease() {
  // Without this wait, a click still held would act again on whatever is polled next.
  while (gfx::pollmouse().buttons != 0) {
  }
}

std::vector<std::string> messagelines(const std::string& message) {
  // There is one line from the start, so even an empty message gives drawerror a line to count.
  std::vector<std::string> lines(1);
  size_t at = 0;
  while (at < message.size()) {
    // Without a further space find returns npos, which min turns into the message's end.
    size_t end = std::min(message.find(' ', at), message.size());
    std::string word = message.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    std::string& line = lines.back();
    // The 1 is the space between: a line of 50 takes a word of 3 to reach 54, while a word of 4
    // starts a new line.
    if (line.empty() || line.size() + 1 + word.size() <= messagewidth) {
      line += (line.empty() ? "" : " ") + word;
    } else {
      lines.push_back(word);
    }
    // A word longer than a line, such as a long path, is cut where the line ends.
    while (lines.back().size() > messagewidth) {
      std::string rest = lines.back().substr(messagewidth);
      lines.back().resize(messagewidth);
      lines.push_back(rest);
    }
  }
  // Text past the fourth line is not shown.
  if (lines.size() > maxmessagelines) lines.resize(maxmessagelines);
  return lines;
}

void drawerror(const std::string& message) {
  drawdialog(28, 10, "Error!");
  // One line stands at y 224; more are centred on it.
  std::vector<std::string> lines = messagelines(message);
  // Lines are 16 apart, so each extra one moves the first up by 8: four stand at 200, 216, 232 and
  // 248, clear of the button at 270.
  int y = 224 - 8 * (static_cast<int>(lines.size()) - 1);
  for (const std::string& line : lines) drawcentredtext(y, line, messagecolour), y += 16;
}

void showerror(const std::string& message) {
  drawerror(message);
  clearbuttons();
  addbutton(360, 270, "   OK   ", 1);
  // Only the button closes this box; keys are not polled.
  while (pollbuttons() == 0) {
  }
  clearbuttons();
  // The release is awaited first, so the closing click cannot land on the map.
  waitforrelease();
  render::drawmap();
}

uint16_t confirm(const std::string& title, const std::string& line1, const std::string& line2,
                 const std::string& yes, const std::string& no) {
  drawdialog(28, 10, title);
  drawcentredtext(216, line1, messagecolour);
  drawcentredtext(232, line2, messagecolour);
  clearbuttons();
  addbutton(288, 270, yes, 1);
  addbutton(432, 270, no, 2);
  uint16_t answer = 0;
  // A key press ends the question with 0, neither yes nor no, so callers must handle three
  // answers. Unlike showerror, this neither waits for the release nor redraws the map.
  while ((answer = pollbuttons()) == 0 && gfx::pollkey() == gfx::nokey) {
  }
  clearbuttons();
  return answer;
}

}  // namespace quarvel::toolkit
