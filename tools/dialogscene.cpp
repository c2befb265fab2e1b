/*
 * Starts the game's machine layer, paints a sample screen and opens dialog boxes by name. One
 * table pairs a name and a description with a callable; dialogs() lists that table and open()
 * searches it, so the two agree on the names, while "hotkeys" and "all" are handled beside it. Box
 * texts are looked up in the main resource, so start() has to run before open(), with
 * drawbackdrop() between them if the boxes are to stand over a picture. The track chooser and the
 * save-name prompt share the folder and name kept in the module state.
 */
#include "platform/modulestate.h"
#include "tools/dialogscene.h"

#include <functional>

#include "drivers/mcga/mcga.h"
#include "engine/dialogs.h"
#include "engine/exitlist.h"
#include "engine/filechooser.h"
#include "engine/hotkeydialogs.h"
#include "engine/input.h"
#include "engine/keyboard.h"
#include "engine/loading.h"
#include "engine/memory.h"
#include "engine/menuinput.h"
#include "engine/polygon.h"
#include "engine/sounddriver.h"
#include "engine/texts.h"
#include "engine/timer.h"
#include "engine/toolkit.h"

namespace dialogscene {
namespace {

namespace dlg = engine::dialogs;

struct entry {
  const char* name;
  const char* what;
  // Nothing is shown until this is called. It gives the box's answer, or 0 for a box that has
  // none.
  std::function<int()> open;
};

// Both file dialogs get these same buffers, so under "all" the save-name prompt starts from
// whatever they hold after the chooser.
struct dialogscenestate {
  char folder[engine::filechooser::folderbytes] = "";
  char name[engine::filechooser::namebytes] = "DEFAULT";
};
pc::modulestate<dialogscenestate> self;

pc::farptr text(const char* key) { return engine::texts::locatetext(engine::texts::mainresource(), key); }

// Callers pass c_str() of the returned temporary, which lives until the dialog call it is an
// argument of has returned.
std::string title(const char* key) { return pc::peekstring(text(key), 32); }

// The mode is waitinput for plain notices and choose for the question "fex"; showdialog()'s answer
// goes back unchanged as the entry's result.
int box(int mode, const char* key) {
  return dlg::showdialog(mode, true, text(key), dlg::centred, dlg::centred, dlg::elementcolour(dlg::frameelement));
}

// Hot keys act while keys are read through the dispatching reader; Esc ends.
int readkeys() {
  // Keys other than Esc (27) are dropped here; what a hot key does happens inside pollinput().
  for (;;) {
    const engine::keyboard::keycode key = engine::menuinput::pollinput(engine::toolkit::elapsedticks());
    if (key == 27) return 0;
  }
}

// The flag is cleared afterwards, not put back to its former value, so calls must not be nested:
// the inner one would clear it for the rest of the outer one.
int withaskflag(const std::function<int()>& f) {
  engine::loading::setaskflag(true);
  const int result = f();
  engine::loading::setaskflag(false);
  return result;
}

const std::vector<entry>& entries() {
  using namespace engine;
  // Built on the first call and shared from then on. The order matters, since "all" opens the
  // boxes in it. The lambdas capture nothing and reach the module state when they run; "joystick"
  // reports whether the joystick is enabled once its box has closed.
  static const std::vector<entry> all = {
      {"wait", "the please-wait box (it stays)", [] { dlg::pleasewait(); return 0; }},
      {"memory", "the race's files did not fit", [] { dlg::memoryerrorbox(); return 0; }},
      {"diskerror", "the disk-error box", [] { return loading::diskerrorbox(); }},
      {"diskquestion", "the disk-error box of a caller that may decline",
       [] { return withaskflag([] { return loading::diskerrorbox(); }); }},
      {"disk1", "the prompt for disk 1", [] { return box(dlg::waitinput, "id1"); }},
      {"disk2", "the prompt for disk 2", [] { return box(dlg::waitinput, "id2"); }},
      {"disk3", "the prompt for disk 3", [] { return box(dlg::waitinput, "id3"); }},
      {"disk4", "the prompt for disk 4", [] { return box(dlg::waitinput, "id4"); }},
      {"quit", "the quit question (Ctrl+Q, Ctrl+X)", [] { hotkeydialogs::quitdialog(); return 0; }},
      {"pause", "the pause box (Ctrl+P, p)", [] { hotkeydialogs::pausedialog(); return 0; }},
      {"keyboard", "steering with the keyboard (Ctrl+K)", [] { hotkeydialogs::keyboarddialog(); return 0; }},
      {"mouse", "steering with the mouse", [] { hotkeydialogs::mousedialog(); return 0; }},
      {"joystick", "the joystick check (Ctrl+J)", [] { hotkeydialogs::joystickdialog(); return input::joystickenabled(); }},
      {"music", "music on or off (Alt+M)", [] { hotkeydialogs::musicdialog(); return 0; }},
      {"sound", "sound effects on or off (Ctrl+S)", [] { hotkeydialogs::sounddialog(); return 0; }},
      {"performance", "the performance settings (Ctrl+G)", [] { hotkeydialogs::performancedialog(); return 0; }},
      {"chooser", "the track chooser",
       [] { return filechooser::pickfile(self.folder, self.name, ".trk", title("trk").c_str()); }},
      {"savename", "the replay save-name prompt",
       [] { return filechooser::asksavename(self.folder, self.name, title("rep").c_str()); }},
      {"replace", "the question before a file is replaced", [] { return box(dlg::choose, "fex"); }},
      {"savefailed", "a save that failed", [] { return box(dlg::waitinput, "ser"); }},
  };
  return all;
}

}  // namespace

// Call it once, before drawbackdrop() and open(); the viewer matches it with runexitlist() at the
// end, even when the name was unknown. dialogs() needs none of this and can be used beforehand.
void start() {
  using namespace engine;
  keyboard::initkeyboard();
  input::numlockoff();
  hotkeydialogs::registerhotkeys();
  memory::initmemory();
  texts::setlanguage('e');
  mcga::select();
  mcga::initvideo();
  timer::inittimer();
  input::initmouse(320, 200);
  sound::loadsounddriver("pc15", 0, 0);
  exitlist::setcriticalhandler(loading::criticalerror);
  menuinput::loadmousecursors();
  // text() and title() look their keys up in this resource, so no box that uses them may open
  // earlier.
  texts::setmainresource(texts::openresource("main"));
  toolkit::usedefaultfont();
  menuinput::pollinput(1);  // the mouse as it stands, not in use until it moves
  menuinput::pollinput(1);
  menuinput::hidecursor();
  menuinput::deactivatemouse();
}

void drawbackdrop() {
  using engine::polygon::point;
  engine::toolkit::drawtoscreen();
  for (int16_t band = 0; band < 16; ++band) {  // the sky, light at the horizon
    mcga::fillrect(0, static_cast<int16_t>(band * 7), 320, 7, static_cast<uint16_t>(159 - band));
    // The halving gives each colour two bands: bands 0 and 1 use 86, bands 14 and 15 use 93.
    mcga::fillrect(0, static_cast<int16_t>(112 + band * 6), 320, 6, static_cast<uint16_t>(86 + band / 2));
  }
  // The count passed to solidpolygon() must match the number of points, here 9.
  const point hills[] = {{0, 112}, {0, 96}, {40, 84}, {90, 100}, {150, 80}, {210, 98}, {260, 86}, {319, 100}, {319, 112}};
  engine::polygon::solidpolygon(196, 9, hills);
  const point road[] = {{150, 112}, {170, 112}, {300, 199}, {20, 199}};
  engine::polygon::solidpolygon(21, 4, road);
  // Drawn after the road so that it lies on top; it widens from 2 pixels at the horizon to 8 at
  // the bottom.
  const point line[] = {{159, 112}, {161, 112}, {164, 199}, {156, 199}};
  engine::polygon::solidpolygon(78, 4, line);
  engine::toolkit::shadowtext("VORTAG", engine::toolkit::centrex("VORTAG"), 12, 14, 0);
}

std::vector<dialog> dialogs() {
  std::vector<dialog> list;
  for (const entry& e : entries()) list.push_back({e.name, e.what});
  list.push_back({"hotkeys", "keys read with the hot keys active, until Esc"});
  list.push_back({"all", "every box above in turn"});
  return list;
}

// An unknown name returns false and leaves result untouched. "all" walks the table only, so it
// never enters the hot-key loop.
bool open(const std::string& name, int& result) {
  if (name == "hotkeys") {
    result = readkeys();
    return true;
  }
  for (const entry& e : entries()) {
    // Under "all" each box overwrites result, so the caller sees the answer of the last entry,
    // "savefailed".
    if (name == "all" || name == e.name) result = e.open();
    if (name == e.name) return true;
  }
  return name == "all";
}

}  // namespace dialogscene
