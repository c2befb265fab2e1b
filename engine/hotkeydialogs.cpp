/*
 * Opens the game's option boxes and carries out what the player picks in them. The dialogs run
 * their bodies through framed, which saves the cursor state and the timer's hold and puts them
 * back afterwards. Joystick, keyboard and mouse choices set the input module's switches, while
 * performance choices go straight into the shared settings. registerhotkeys ties the dialogs to
 * their keys.
 */
#include "engine/hotkeydialogs.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>
#include <string>

#include "drivers/mcga/driver.h"
#include "engine/dialogs.h"
#include "engine/exitlist.h"
#include "engine/input.h"
#include "engine/keyboard.h"
#include "engine/menuinput.h"
#include "engine/music.h"
#include "engine/performance.h"
#include "engine/texts.h"
#include "engine/timer.h"
#include "platform/cpu.h"
#include "platform/modulestate.h"

namespace engine::hotkeydialogs {
namespace {

constexpr int joystickfields = 9;
constexpr int donebutton = 9;
constexpr uint32_t textlimit = 2048;

struct hotkeydialogsstate {
  int16_t performancechoice = 0;  // the previous choice is the next default
};
pc::modulestate<hotkeydialogsstate> self;

const driver::entries& drv() { return *driver::current; }
uint16_t frame() { return dialogs::elementcolour(dialogs::frameelement); }
pc::farptr text(const char* key) { return texts::locatetext(texts::mainresource(), key); }

int16_t box(int mode, const char* key, std::span<int16_t> positions = {}) {
  return dialogs::showdialog(mode, true, text(key), dialogs::centred, dialogs::centred, frame(), positions);
}

// Every dialog runs with the game's time held: the timer stands still, and
// the sound pauses unless the dialog switches it.
template <typename F>
void framed(bool pausing, F body) {
  // Without dialogs the body is skipped altogether, so its changes to settings do not happen
  // either.
  if (!dialogs::dialogsready()) return;
  menuinput::pushcursorstate();
  // The earlier hold is kept and put back, not cleared, so a dialog opened while the timer already
  // stood still leaves it standing.
  const uint16_t held = timer::timerpaused();
  timer::settimerpaused(1);
  if (pausing) sound::pausesound();
  body();
  if (pausing) sound::resumesound();
  timer::settimerpaused(held);
  menuinput::popcursorstate();
}

// The direction diagram of the joystick check, from the box's fields.
struct grid {
  int16_t left, middle, right, edge;  // column x, and the right edge
  int16_t top, centre, bottom, end;   // row y (top is the grid's top), and the bottom edge
};

// The places are x, y pairs, one per field: fields 0 to 3 give the column edges, fields 0, 4, 5
// and 6 the row edges. Seven fields are therefore needed.
grid gridof(const std::array<int16_t, 2 * joystickfields>& p) {
  return {p[0], p[2], p[4], p[6], p[1], p[9], p[11], p[13]};
}

void drawgrid(const grid& g) {
  const uint16_t colour = frame();
  // The lines run 4 pixels before a cell's start, in the middle of the 8-pixel gap that
  // drawmarkers leaves between cells.
  for (int16_t x : {g.middle, g.right})
    drv().fillrect(static_cast<int16_t>(x - 4), g.top, 1, static_cast<int16_t>(g.end - 8 - g.top), colour);
  for (int16_t y : {g.centre, g.bottom})
    drv().fillrect(g.left, static_cast<int16_t>(y - 4), static_cast<int16_t>(g.edge - g.left), 1, colour);
}

// Both tables are indexed by direction code: 0 is the centre, 1 up, then clockwise to 8, up and
// left. All nine cells are painted on each call, which clears the one lit before.
void drawmarkers(const grid& g, int lit) {
  const std::array<int16_t, 9> column{g.middle, g.middle, g.right, g.right, g.right, g.middle, g.left, g.left, g.left};
  const std::array<int16_t, 9> row{g.centre, g.top, g.top, g.centre, g.bottom, g.bottom, g.bottom, g.centre, g.top};
  const auto w = static_cast<int16_t>(g.middle - g.left - 8), h = static_cast<int16_t>(g.centre - g.top - 8);
  for (int code = 0; code < 9; ++code)
    drv().fillrect(column[static_cast<size_t>(code)], row[static_cast<size_t>(code)], w, h,
                   code == lit ? drv().colours.logicalcolours[14] : 0);
}

// Marks the labels of the settings in use with "*" after their "[".
void markbuttons(std::string& labels, std::initializer_list<int> marked) {
  // Button n belongs to the (n+1)th "[" of the text. The star replaces a character, so the later
  // brackets stay where they are; an empty label is left alone.
  for (int button : marked) {
    size_t at = std::string::npos;
    for (int i = 0; i <= button; ++i) at = labels.find('[', at == std::string::npos ? 0 : at + 1);
    if (at != std::string::npos && at + 1 < labels.size() && labels[at + 1] != '[' && labels[at + 1] != ']' &&
        labels[at + 1] != '}')
      labels[at + 1] = '*';
  }
}

}  // namespace

void registerhotkeys() {
  using keyboard::sethotkey;
  sethotkey(0x07, performancedialog);  // Ctrl+G
  sethotkey(0x0A, joystickdialog);     // Ctrl+J
  sethotkey(0x0B, keyboarddialog);     // Ctrl+K
  sethotkey(0x3200, musicdialog);      // Alt+M
  sethotkey(0x10, pausedialog);        // Ctrl+P
  sethotkey('p', pausedialog);
  sethotkey(0x11, quitdialog);         // Ctrl+Q
  sethotkey(0x13, sounddialog);        // Ctrl+S
  sethotkey(0x18, quitdialog);         // Ctrl+X
}

void joystickdialog() {
  framed(true, [] {
    std::array<int16_t, 2 * joystickfields> places{};
    const int16_t fields = box(dialogs::fields, "joy", places);
    if (fields < 7) {  // no box, or one without the diagram's places
      if (fields >= 0) dialogs::restorebackground();
      input::setjoystickenabled(0);
      // This leaves only the body; framed still puts the timer, sound and cursor back.
      return;
    }
    // Must come before the loop: readjoystick returns 0 while the stick is disabled, and the
    // restarted ranges let the player's movements calibrate the axes.
    input::enablejoystick();
    std::array<bool, 9> seen{};
    menuinput::hidecursor();
    drv().drawvisible();
    const grid g = gridof(places);
    drawgrid(g);
    for (int shown = -1;;) {
      if (keyboard::readkey() != 0) break;
      const uint8_t flags = input::readjoystick();
      if (flags & (input::button1 | input::button2)) break;
      const int code = input::directioncode(flags);
      if (code != shown) {
        drawmarkers(g, code);
        seen[static_cast<size_t>(code)] = true;
        shown = code;
      }
      pc::idle();
    }
    // All nine codes must have been seen, the centre included; a key or button pressed earlier
    // leaves the joystick off.
    const bool calibrated = std::all_of(seen.begin(), seen.end(), [](bool s) { return s; });
    dialogs::restorebackground();
    input::setjoystickenabled(calibrated ? 1 : 0);
    if (!calibrated) box(dialogs::waitinput, "jox");
    keyboard::flushkeys();
    input::setmousecontrol(0);
  });
}

void keyboarddialog() {
  framed(true, [] {
    input::setjoystickenabled(0);
    input::setmousecontrol(0);
    box(dialogs::flash, "key");
  });
}

void mousedialog() {
  framed(true, [] {
    input::setmousecontrol(1);
    box(dialogs::flash, "mou");
  });
}

void pausedialog() {
  framed(true, [] { box(dialogs::waitinput, "pau"); });
}

void musicdialog() {
  // The sound is not paused here, because the toggle itself switches it; the new state picks the
  // text.
  framed(false, [] { box(dialogs::flash, sound::togglemusic() ? "mon" : "mof"); });
}

void sounddialog() {
  framed(false, [] { box(dialogs::flash, sound::togglesfx() ? "son" : "sof"); });
}

void quitdialog() {
  // Before the game's texts are there no question can be asked: the quit
  // keys then end the program at once.
  if (!dialogs::dialogsready()) exitlist::exitprogram();
  framed(true, [] {
    if (box(dialogs::choose, "dos") == 1) exitlist::exitprogram();
  });
}

void performancedialog() {
  framed(true, [] {
    performance::performancesettings& s = performance::settings();
    const uint16_t rate = s.tickratesetting;
    for (;;) {
      // Read afresh on each pass, so stars from the last choice do not pile up.
      std::string labels = pc::peekstring(text("mrl"), textlimit);
      // With detail 2, partial update 1 and rate 20, buttons 2, 6 and 8 get the star.
      markbuttons(labels, {s.detail, 5 + s.partialupdatesetting, s.tickratesetting == 10 ? 7 : 8});
      const int16_t choice =
          dialogs::showdialog(dialogs::choose, true, labels, dialogs::centred, dialogs::centred,
                              dialogs::elementcolour(dialogs::disabledelement), {}, self.performancechoice);
      if (choice >= 0) self.performancechoice = choice;
      if (choice < 0 || choice >= donebutton) break;
      if (choice <= 4) s.detail = static_cast<uint8_t>(choice);
      else if (choice <= 6) s.partialupdatesetting = static_cast<uint16_t>(choice - 5);
      else s.tickratesetting = choice == 7 ? 10 : 20;
    }
    // Compared with the rate at opening, so changing it and back again shows no message.
    if (s.tickratesetting != rate) box(dialogs::waitinput, "mrs");
  });
}

}  // namespace engine::hotkeydialogs
