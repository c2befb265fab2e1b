/*
 * Drives the hot keys and their boxes as a player would and checks what they leave behind: the key
 * the reader returns, the clock, the settings and the chosen input device. The first tests press
 * keys directly on a bare machine after registering the hot keys themselves. The later ones boot a
 * stage with a script of timed key and joystick events; the script has to be given before the
 * dialog is called, since the box takes its input from it while the call runs.
 */
#include "engine/hotkeydialogs.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "engine/input.h"
#include "engine/keyboard.h"
#include "engine/menuinput.h"
#include "engine/performance.h"
#include "engine/timer.h"
#include "platform/input.h"
#include "tests/engine/fixture.h"
#include "tests/engine/stage.h"

namespace {

using namespace engine::keyboard;

constexpr uint16_t ctrl = 0x1D, alt = 0x38;

// The modifier goes down first and comes up last, so the key is translated while it is held; 0
// means no modifier. The safepoint then lets the keyboard interrupt take the whole sequence.
void tapwith(uint16_t modifier, uint16_t key) {
  if (modifier) pc::presskey(modifier);
  pc::presskey(key);
  pc::releasekey(key);
  if (modifier) pc::releasekey(modifier);
  pc::safepoint();
}

TEST(HotKeyDialogs, EveryHotKeyIsTakenByTheDispatchingReader) {
  pc::scopedmachine machine;
  initkeyboard();
  engine::hotkeydialogs::registerhotkeys();
  struct hotkey {
    uint16_t modifier, scan;
  };
  const hotkey keys[] = {{ctrl, 0x22}, {ctrl, 0x24}, {ctrl, 0x25}, {alt, 0x32},
                         {ctrl, 0x19}, {0, 0x19},    {ctrl, 0x1F}};
  for (const hotkey& k : keys) {
    tapwith(k.modifier, k.scan);
    EXPECT_EQ(readkey(), 0) << std::hex << k.scan;
  }
  // An ordinary key must still come through, which shows that the zeros above do not come from a
  // reader that has stopped delivering keys.
  tapwith(0, 0x1E);
  EXPECT_EQ(readkey(), 'a');
  restorekeyboard();
}

TEST(HotKeyDialogs, QuitKeysEndTheProgramThroughTheExitList) {
  for (uint16_t scan : {0x10, 0x2D}) {  // Ctrl+Q, Ctrl+X
    pc::scopedmachine machine;
    // Taken before initkeyboard replaces the vector. Nothing below calls restorekeyboard, so
    // finding this value again at the end proves that the exit itself put it back.
    pc::farptr bioskeyboard = pc::getvector(9);
    initkeyboard();
    engine::hotkeydialogs::registerhotkeys();
    tapwith(ctrl, scan);
    try {
      readkey();
      ADD_FAILURE() << "the quit key returned";
    } catch (const pc::programexit& end) {
      EXPECT_EQ(end.code, 0);
    }
    EXPECT_EQ(pc::getvector(9), bioskeyboard);
  }
}

}  // namespace

namespace enginetest {
namespace {

using engine::keyboard::readkey;

class HotKeys : public Stage {
 protected:
  // Reads keys through the dispatching reader, as every screen does, until
  // Esc; returns the other keys it read.
  static std::string readuntilesc() {
    std::string got;
    for (;;) {
      const engine::keyboard::keycode key = engine::menuinput::pollinput(1);
      if (key == 27) return got;
      // A 0 means no key yet, or one a hot key used up, and is skipped. Only the low byte of a key
      // code is kept.
      if (key) got += static_cast<char>(key);
    }
  }
};

TEST_F(HotKeys, PauseHoldsTheClockUntilAKey) {
  // Waits are in hundredths of a second: about 40 ticks pass outside the box and 300 inside it, so
  // a count below 60 means the box's time was left out.
  boot("wait 20\nkey p\nwait 300\nkey Enter\nwait 20\nkey Esc\n");
  const uint32_t before = engine::timer::readticks();
  EXPECT_EQ(readuntilesc(), "") << "the hot key reads as no key";
  const uint32_t during = engine::timer::readticks() - before;
  EXPECT_LT(during, 60u) << "three seconds in the box did not count";
  EXPECT_GT(engine::timer::readslowticks(), 60u) << "the slow tick went on";
}

TEST_F(HotKeys, TheQuitQuestionEndsTheProgramOnlyOnYes) {
  // Neither the q nor the n that answers the question may reach the caller; the later x, pressed
  // without Ctrl, must.
  boot("wait 20\npress Ctrl\nkey q\nrelease Ctrl\nwait 20\nkey n\nwait 20\nkey x\nwait 10\nkey Esc\n");
  EXPECT_EQ(readuntilesc(), "x");
  boot("wait 20\npress Ctrl\nkey x\nrelease Ctrl\nwait 20\nkey y\n");
  // Read after boot, when the game's own keyboard handler is already installed, so the vector has
  // to differ once the program has ended.
  const pc::farptr keyboardvector = pc::getvector(9);
  try {
    readuntilesc();
    ADD_FAILURE() << "yes returned";
  } catch (const pc::programexit& end) {
    EXPECT_EQ(end.code, 0);
  }
  EXPECT_NE(pc::getvector(9), keyboardvector) << "the exit list put the keyboard back";
}

struct performancecase {
  const char* keys;  // from button 0; keys typed while a box comes are dropped
  uint8_t detail;
  uint16_t partial, rate;
  bool told;  // the new rate's box came (and waited for its key)
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// performancecase; failures then show the key script instead of raw bytes.
void PrintTo(const performancecase& c, std::ostream* out) { *out << c.keys; }

class Performance : public HotKeys, public ::testing::WithParamInterface<performancecase> {};

TEST_P(Performance, TheBoxMarksTheSettingsAndTellsOfANewRate) {
  const performancecase& c = GetParam();
  boot(std::string("wait 20\n") + c.keys + "\nwait 30\nkey Enter\n");
  engine::performance::performancesettings& s = engine::performance::settings();
  // The settings outlive a single case, so they are reset before the box opens and again after the
  // checks.
  s = {};
  engine::hotkeydialogs::performancedialog();
  EXPECT_EQ(s.detail, c.detail);
  EXPECT_EQ(s.partialupdatesetting, c.partial);
  EXPECT_EQ(s.tickratesetting, c.rate);
  // The waits of 20, 10 and 30 put the last Enter at 0.6 s. Without the extra box the Esc at 0.3 s
  // ends the dialog, so a later clock means that the Enter was needed.
  EXPECT_EQ(pc::clockticks() > pc::timerinputhz * 6 / 10, c.told) << "the last Enter was waited for";
  s = {};
}

// Left from button 0 wraps round to the far end: two presses reach rate 20, three rate 10, and
// four the partial update choice.
const performancecase performancecases[] = {
    {"key Right\nkey Right\nkey Enter\nwait 10\nkey Esc", 2, 0, 20, false},
    {"key Left\nkey Left\nkey Enter\nwait 10\nkey Esc", 0, 0, 20, false},  // the marked rate again
    {"key Left\nkey Left\nkey Left\nkey Enter\nwait 10\nkey Esc", 0, 0, 10, true},
    {"key Left\nkey Left\nkey Left\nkey Left\nkey Enter\nwait 10\nkey Esc", 0, 1, 20, false},
};
INSTANTIATE_TEST_SUITE_P(Choices, Performance, ::testing::ValuesIn(performancecases));

// The stick pushed to each place for a third of a second: both extremes
// first, which calibrate it, then the centre and the eight directions.
std::string stick(std::initializer_list<std::pair<int, int>> places) {
  std::string script = "wait 10\n";
  for (const auto& [x, y] : places)
    script += "joystick x " + std::to_string(x) + "\njoystick y " + std::to_string(y) + "\nwait 33\n";
  return script + "joybutton 1 down\nwait 10\njoybutton 1 up\n";
}

TEST_F(HotKeys, TheJoystickStaysOnOnlyWhenEveryDirectionWasSeen) {
  const std::initializer_list<std::pair<int, int>> every = {
      {400, 400}, {20, 20},   {200, 200}, {200, 20}, {400, 20},
      {400, 200}, {400, 400}, {200, 400}, {20, 400}, {20, 200}, {20, 20}};
  boot(stick(every));
  engine::hotkeydialogs::joystickdialog();
  EXPECT_EQ(engine::input::joystickenabled(), 1);
  // Only the place {20, 200}, straight left, is missing; the two left diagonals are still visited
  // and must not stand in for it.
  const std::initializer_list<std::pair<int, int>> noleft = {
      {400, 400}, {20, 20}, {200, 200}, {200, 20}, {400, 20}, {400, 200}, {400, 400}, {200, 400}, {20, 400}, {20, 20}};
  boot(stick(noleft) + "wait 30\nshot off\nkey Enter\n");
  engine::hotkeydialogs::joystickdialog();
  EXPECT_EQ(engine::input::joystickenabled(), 0);
  EXPECT_EQ(shotsum("off"), 4007674758u);
  EXPECT_EQ(engine::input::mousecontrol(), 0);
}

TEST_F(HotKeys, TheSteeringBoxesSwitchTheInputDevice) {
  boot("");
  // Switched on first, so that the keyboard box has a joystick to switch off as well as the mouse.
  engine::input::setjoystickenabled(1);
  engine::hotkeydialogs::mousedialog();
  EXPECT_EQ(engine::input::mousecontrol(), 1);
  engine::hotkeydialogs::keyboarddialog();
  EXPECT_EQ(engine::input::mousecontrol(), 0);
  EXPECT_EQ(engine::input::joystickenabled(), 0);
}

}  // namespace
}  // namespace enginetest
