/*
 * Turns a finished race into a screen of two panels with a row of buttons and hands the player's
 * choice back to the caller. raceresults fixes the order: resources and window first, then the
 * outcome, the remarks that depend on it and the high-score state, and then the drawing, because
 * the draw functions read all of these from one screenrun. Panels are drawn into the off-screen
 * picture window and revealed by flashsprite, while the moving picture is copied to the screen
 * through a clip rectangle. The remark slots in self outlast a visit.
 */
#include "frontend/results.h"

#include <string>
#include <vector>

#include "engine/dialogs.h"
#include "engine/display.h"
#include "engine/loading.h"
#include "engine/memory.h"
#include "engine/menuinput.h"
#include "engine/menumusic.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/texts.h"
#include "engine/toolkit.h"
#include "frontend/fonts.h"
#include "frontend/gamesetup.h"
#include "frontend/highscores.h"
#include "frontend/raceremarks.h"
#include "frontend/screen.h"
#include "frontend/startup.h"
#include "frontend/trakdata.h"
#include "platform/modulestate.h"
#include "race/racetimer.h"
#include "race/simulation.h"
#include "race/tables.h"

using engine::display::driverentries;

namespace frontend::results {
namespace {

namespace tk = engine::toolkit;
namespace dlg = engine::dialogs;
namespace rr = raceremarks;
using engine::keyboard::keycode;
using screen::element;

using namespace engine::keyboard::keys;
constexpr int16_t panelheight = 100, lowerpanel = 101, lowerheight = 99;
constexpr int16_t firstline = 107, linestep = 10;
constexpr int16_t buttony = 175, buttonwidth = 70, buttonheight = 21;
constexpr int16_t remarkx = 8, remarky = 8, remarkstep = 8, remarkgap = 16;
constexpr int16_t pictureright = 312;
constexpr uint16_t frameticks = 30;

// The high-score state; 2 is a place whose entry has been made.
enum highscore : int8_t { impossible = -1, noplace = 0, placeearned = 1 };

struct resultsstate {
  rr::slots previous{};  // of the results screen before
};
// Kept between visits for two uses: chooseslots is given the slots of the last choice, and a
// replay view shows that choice again instead of making a new one.
pc::modulestate<resultsstate> self;

struct screenrun {
  pc::farptr misc, opponent, window, pictures;
  rr::race race{};
  uint8_t outcome = rr::nowinner;
  bool remarks = false;
  int8_t highscore = impossible;
  bool table = false;  // the top panel shows the best times, not the remarks
  std::vector<std::string> remarktexts;
  std::string frames;  // the picture's frame digits
  // An index into frames, not the digit itself: with frames "132", index 1 shows the shape "op03".
  size_t frame = 0;
  uint16_t sinceframe = 0;
};

// The row of buttons: with remarks to toggle, four (the toggle first);
// else three, shifted left. Slot 0 is the toggle, so a slot minus one is the
// screen's result.
struct button {
  const char* key;
  int16_t x;
  int16_t slot;
};
// Built anew from the run on each call, because the first key changes with table. Without a usable
// table there is nothing to toggle to, so the row of three is used even when there are remarks. A
// slot means the same in both rows: "bmm" is slot 3 and gives result 2, mainmenu.
std::vector<button> buttonsof(const screenrun& run) {
  if (run.remarks && run.highscore != impossible)
    return {{run.table ? "bev" : "bhi", 5, 0}, {"brp", 85, 1}, {"bra", 165, 2}, {"bmm", 245, 3}};
  return {{"brp", 49, 1}, {"bdr", 129, 2}, {"bmm", 209, 3}};
}
// Left, right, top and bottom of the area used for both blinking and hit testing, slightly larger
// than the button: x 85 gives 84 to 155 across and 174 to 197 down.
engine::menuinput::area areaof(int16_t x) {
  return {static_cast<int16_t>(x - 1), static_cast<int16_t>(x + buttonwidth), buttony - 1, buttony + buttonheight + 1};
}

// A toolkit button without text, over the full width. Drawing it again is how old contents are
// cleared before new text goes in.
void panel(int16_t y, int16_t height) { tk::drawbutton(nullptr, 0, y, 320, height, element(19), element(20), element(21), 0); }

void drawbuttonat(const screenrun& run, const char* key, int16_t x) {
  tk::drawbutton(screen::text(run.misc, key).c_str(), x, buttony, buttonwidth, buttonheight, element(19), element(20),
                 element(21), 0);
}

// A part with key set names a text of misc and is looked up here; any other part is taken as it
// is.
std::string linetext(const screenrun& run, const rr::line& line) {
  std::string t;
  for (const rr::part& p : line) t += p.key ? screen::text(run.misc, p.text.c_str()) : p.text;
  return t;
}

// withbuttons is false while a new best time waits to be entered, since choose is not yet running.
// The figures are laid out anew on each call.
void drawlowerpanel(const screenrun& run, bool withbuttons) {
  tk::drawtobuffer();
  panel(lowerpanel, lowerheight);
  int16_t y = firstline;
  for (const rr::line& line : rr::figures(run.race)) {
    const std::string t = linetext(run, line);
    tk::outlinetext(t.c_str(), tk::centrex(t.c_str()), y, screen::logical(15), 0);
    // Lines start at 107, 117 and so on; the seventh, at 167, is the last that starts above the
    // buttons at 175.
    y = static_cast<int16_t>(y + linestep);
  }
  if (withbuttons)
    for (const button& b : buttonsof(run)) drawbuttonat(run, b.key, b.x);
}

// The opponent's picture: the current frame at the right of the top panel.
struct placed {
  pc::farptr shape;
  int16_t x, y, width, height;
};
// The place follows the size of the current frame: right edge at 312, centred in the 100 rows. A
// picture of 80 by 60 pixels stands at x 232, y 20. frames must not be empty and frame must lie
// inside it; prepareremarks and animate keep that so.
placed pictureof(const screenrun& run) {
  const char key[] = {'o', 'p', '0', run.frames[run.frame], '\0'};
  const pc::farptr shape = engine::resources::locateshape(run.pictures, key);
  const int16_t width = screen::pixelwidth(shape), height = static_cast<int16_t>(screen::header(shape).height);
  return {shape, static_cast<int16_t>(pictureright - width), static_cast<int16_t>((panelheight - height) / 2), width,
          height};
}

// The bevel lies three pixels outside the picture. The clip rectangle in animate uses the same
// margin, so the two must change together.
void drawpicture(const screenrun& run) {
  const placed p = pictureof(run);
  tk::bevelframe(static_cast<int16_t>(p.x - 3), static_cast<int16_t>(p.y - 3), static_cast<int16_t>(p.width + 6),
                 static_cast<int16_t>(p.height + 6), element(19), element(21), element(20));
  driverentries().putpackedclipxy(p.shape, p.x, p.y);
}

int measure(const std::string& s) { return engine::display::textwidth(s.c_str()); }

void drawremarks(const screenrun& run) {
  drawpicture(run);
  fonts::usesmallfont();
  driverentries().setfontcolours(0, 0);
  // The room left of the picture: with the picture at x 232 this is 232 - 16 - 8 = 208 pixels. The
  // small font is chosen before the wrapping, so that lines are measured in the font they are
  // drawn with.
  const int width = pictureof(run).x - remarkgap - remarkx;
  int16_t y = remarky;
  for (const std::string& text : run.remarktexts)
    for (const std::string& line : rr::wrap(text, width, measure)) {
      driverentries().drawtext(line.c_str(), remarkx, y);
      y = static_cast<int16_t>(y + remarkstep);
    }
  // The font is shared by all drawing, so the default one is put back for the figures and buttons.
  tk::usedefaultfont();
}

// Picks one of three contents by the run's state. Remarks win while table is false; without a
// usable table the text "hna" takes its place; otherwise the best times are shown, also when table
// is false but there are no remarks.
void drawtop(const screenrun& run) {
  tk::drawtobuffer();
  panel(0, panelheight);
  if (run.remarks && !run.table) {
    drawremarks(run);
  } else if (run.highscore == impossible) {
    const std::string t = screen::text(run.misc, "hna");
    tk::outlinetext(t.c_str(), tk::centrex(t.c_str()), 50, screen::logical(15), 0);
  } else {
    highscores::showhighscores();
  }
}

// Every 30 ticks the next frame of the picture, copied to the screen alone.
void animate(screenrun& run, uint16_t elapsed) {
  // While the best times are shown no ticks are added, so the picture goes on from the same count
  // when the remarks come back.
  if (!run.remarks || run.table || run.frames.empty()) return;
  run.sinceframe = static_cast<uint16_t>(run.sinceframe + elapsed);
  if (run.sinceframe < frameticks) return;
  // Ticks beyond 30 are dropped: a gap of 90 ticks moves the picture on by one frame, not by
  // three.
  run.sinceframe = 0;
  if (++run.frame >= run.frames.size()) run.frame = 0;
  tk::drawtobuffer();
  drawpicture(run);
  const placed p = pictureof(run);
  // The pointer is off the screen while the copy is made, so the two do not overwrite each other.
  engine::menuinput::hidecursor();
  tk::drawtoscreen();
  // The whole window is put to the screen, and this clip limits the copy to the bevelled picture.
  driverentries().setclip(static_cast<int16_t>(p.x - 3), static_cast<int16_t>(p.x + p.width + 3),
                    static_cast<int16_t>(p.y - 3), static_cast<int16_t>(p.y + p.height + 3));
  driverentries().putshapeclippos(engine::display::windowblock(run.window));
  // The clip is driver state that outlasts the call; left small, it would cut off whatever is
  // drawn next.
  driverentries().setclip(0, 320, 0, 200);
  engine::menuinput::showcursor();
}

// The remark lines of this screen, the opponent's picture set and the digits
// of its frames.
void prepareremarks(screenrun& run) {
  const uint8_t digit = frontend::gamesetup::currentsetup().opponent;
  // Viewing a replay makes no new choice, so the remarks stay those of the slots chosen last.
  if (!(run.race.racemode & rr::replayview)) {
    // The values are drawn in separate statements to fix their order; as arguments of one call,
    // C++ would leave the order open.
    const int16_t first = engine::random::randomvalue();
    const uint16_t second = engine::random::randombyte();
    const int16_t third = engine::random::randomvalue();
    self.previous = rr::chooseslots(run.outcome, run.race.stats.playerfinish != 0, self.previous, first, second, third);
  }
  for (const std::string& key : rr::remarkkeys(run.outcome, self.previous))
    run.remarktexts.push_back(screen::text(run.opponent, key.c_str()));
  const bool won = run.outcome == rr::opponentwon;
  // Opponent 3 gives "opp3win" after a win of its own and "opp3lose" after any other outcome.
  const std::string set = "opp" + std::to_string(digit) + (won ? "win" : "lose");
  run.pictures = engine::loading::loadwithretry(engine::loading::packedshapefile, set.c_str());
  uint32_t size = 0;
  const pc::farptr list = engine::resources::locateentrybytes(run.opponent, won ? "winn" : "lose", size);
  // Reads up to 64 bytes, stops at a NUL and keeps only the digits 1 to 9, so "1,2,1" becomes
  // "121". A null list is not read at all.
  for (uint32_t i = 0; !list.isnull() && i < size && i < 64; ++i) {
    const char c = static_cast<char>(pc::peek8(list + static_cast<int32_t>(i)));
    if (c == '\0') break;
    if (c >= '1' && c <= '9') run.frames += c;
  }
  // pictureof indexes frames without a test, so one digit must be there. With a single digit
  // animate returns to index 0 each time and the picture stands still.
  if (run.frames.empty()) run.frames = "1";
}

// Whether the race can go into the track's table: the track must be the one
// on disk (its tiles and background), the table readable or new, and the
// race a live one that finished below the seventh time.
int8_t highscorestate(const screenrun& run) {
  const gamesetup::gamesetup& setup = gamesetup::currentsetup();
  const std::string path = gamesetup::trackfilename(startup::tracksfolder(), setup.trackname);
  const pc::farptr track = race::tables::table(offsetof(trakdata::layout, tiles));
  // An unreadable file leads to one question. Answer 1 compares once more; another failure, or any
  // other answer, ends in impossible at the test below.
  gamesetup::trackmatch match = gamesetup::comparetrack(path.c_str(), track);
  if (match == gamesetup::unreadable) {
    tk::drawtoscreen();
    if (dlg::showdialog(dlg::waitinput, true, engine::texts::locatetext(engine::texts::mainresource(), "ihd"),
                        dlg::centred, dlg::centred, element(dlg::frameelement)) == 1)
      match = gamesetup::comparetrack(path.c_str(), track);
  }
  if (match != gamesetup::same) return impossible;
  // Zero is success. The short circuit calls createtable only after readtable has failed, so a
  // table that can be read is not made anew.
  if (highscores::loadhighscores(highscores::readtable) != 0 && highscores::loadhighscores(highscores::createtable) != 0)
    return impossible;
  const ::race::racestats& s = run.race.stats;
  // From here on the table can be shown, so a race that may not enter it gives noplace rather than
  // impossible. A finish of 0 counts as not finished.
  if (s.playerfinish == 0 || (run.race.racemode & (rr::continued | rr::replayview)) != 0) return noplace;
  const uint16_t rate = race::simulation::tickrate();
  // The finish is brought to twentieths with the tick rate before it is ranked, so races run at
  // different rates compare fairly. A negative place means none was earned.
  return highscores::placefor(highscores::twentieths(s.playerfinish, rate)) >= 0 ? placeearned : noplace;
}

// A new best time: with an opponent the picture plays until the player goes
// on; then the name is asked for in the table, drawn afresh on an empty
// panel (the rows move, and text is drawn without its background).
void enterhighscore(screenrun& run) {
  if (run.race.opponent) {
    tk::drawtobuffer();
    drawbuttonat(run, "bct", 129);
    tk::flashsprite(run.window, tk::revealatonce);
    for (keycode key = 0; key != enter && key != escape && key != space;) {
      // One reading of the clock feeds both the picture and the input poll, so no ticks are lost
      // between them.
      const uint16_t elapsed = tk::elapsedticks();
      animate(run, elapsed);
      key = engine::menuinput::pollinput(elapsed);
    }
  } else {
    engine::menuinput::waitrelease();
  }
  tk::drawtobuffer();
  panel(0, panelheight);
  highscores::addhighscore(run.race.stats.playerfinish,
                           engine::texts::locatetext(engine::texts::mainresource(), "inh"),
                           run.outcome == rr::opponentwon ? 1 : 0);
  // The table now fills the top panel, so animate stops drawing over it and the toggle changes to
  // "bev". highscore stays placeearned, which keeps the toggle in the row.
  run.table = true;
}

// Loops until enter or space falls on a button other than the toggle. selection is an index into
// the row, not a slot; it stays valid after a toggle, because the row keeps its length.
int16_t choose(screenrun& run) {
  const uint16_t blink[2] = {element(0), element(1)};
  size_t selection = run.remarks && run.highscore != impossible ? 1 : 0;  // on "brp"
  bool redraw = true;
  for (;;) {
    std::vector<button> row = buttonsof(run);
    std::vector<engine::menuinput::area> areas;
    for (const button& b : row) areas.push_back(areaof(b.x));
    // Revealing the window again wipes the blinking outline of the button left behind, and the
    // blink starts afresh on the new one.
    if (redraw) {
      tk::flashsprite(run.window, tk::revealatonce);
      tk::drawtoscreen();
      tk::resetblink();
      redraw = false;
    }
    const uint16_t elapsed = tk::blinkrect(static_cast<int>(selection), areas, blink);
    animate(run, elapsed);
    const keycode key = engine::menuinput::pollinput(elapsed);
    // Only a hit on another button counts, so a pointer resting on the selected one does not cause
    // a reveal on each pass.
    if (const int hit = engine::menuinput::hittest(areas); hit >= 0 && static_cast<size_t>(hit) != selection) {
      selection = static_cast<size_t>(hit);
      redraw = true;
    }
    if (key == left || key == right) {
      // Left adds the row's size less one, which keeps the unsigned value from going below zero:
      // from 0 in a row of four, (0 + 3) % 4 = 3.
      selection = (selection + (key == left ? row.size() - 1 : 1)) % row.size();
      redraw = true;
    }
    if (key != enter && key != space) continue;
    if (row[selection].slot != 0) return static_cast<int16_t>(row[selection].slot - 1);
    // The toggle returns nothing; both panels are drawn again, as its own label stands in the
    // lower one.
    run.table = !run.table;
    drawtop(run);
    drawlowerpanel(run, true);
    redraw = true;
  }
}

// Call it once, after choose; the pointers in run are stale afterwards. pictures and opponent are
// tested because they are loaded only for some races.
void release(screenrun& run) {
  engine::menumusic::freemusic();
  screen::closepicturewindow(run.window);
  if (!run.pictures.isnull()) engine::memory::releasememory(run.pictures);
  if (!run.opponent.isnull()) engine::texts::closeresource(run.opponent);
  engine::texts::closeresource(run.misc);
}

}  // namespace

int16_t raceresults() {
  engine::loading::askdisk(4);
  const gamesetup::gamesetup& setup = gamesetup::currentsetup();
  screenrun run;
  run.race = {race::simulation::state().stats, setup.opponent != 0, race::racetimer::flags().racemode,
              race::racetimer::flags().droppedticks};
  run.misc = engine::texts::openresource("misc");
  if (run.race.opponent) run.opponent = engine::texts::openresource(("opp" + std::to_string(setup.opponent)).c_str());
  run.window = screen::openpicturewindow();
  tk::drawtobufferclear();
  run.outcome = rr::outcomeof(run.race);
  if (run.outcome == rr::playerwon) engine::menumusic::loadmusic("plovvict", "plovms", "VICT");
  else engine::menumusic::loadmusic("plovover", "plovms", "OVER");
  run.remarks = rr::showsremarks(run.race, run.outcome);
  if (run.remarks) prepareremarks(run);
  run.highscore = highscorestate(run);

  drawtop(run);
  // The buttons are held back while a name is still to be entered and are drawn once
  // enterhighscore returns.
  drawlowerpanel(run, run.highscore != placeearned);
  tk::flashsprite(run.window, 0);
  if (run.highscore == placeearned) {
    enterhighscore(run);
    drawlowerpanel(run, true);
  }
  const int16_t result = choose(run);
  release(run);
  return result;
}

}  // namespace frontend::results
