/*
 * Shows dialog boxes on a booted stage and checks their answers, the positions they report and the
 * pixels they leave. Each boot hands over the input script that the following box will read, so it
 * must come before the box is shown. In a box's text "]" ends a line, "[" begins a button and "@"
 * marks a field. Boxes that are only drawn or that report fields stay on the screen until
 * restorebackground takes them off.
 */
#include "engine/dialogs.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/memory.h"
#include "engine/timer.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "tests/engine/stage.h"

namespace enginetest {
namespace {

namespace dlg = engine::dialogs;

class Dialogs : public Stage {
 protected:
  // The meaning of `positions` depends on the mode: with choose it brings in a disabled flag for
  // each button, with fields it takes out an x and a y for each field.
  static int16_t show(int mode, const std::string& text, std::span<int16_t> positions = {}, int16_t fallback = 0) {
    return dlg::showdialog(mode, true, text, dlg::centred, dlg::centred, dlg::elementcolour(dlg::frameelement),
                           positions, fallback);
  }
};

TEST_F(Dialogs, AWaitingBoxAnswersZeroForEscAndOneForAnythingElse) {
  const struct {
    const char* input;
    int16_t result;
  } cases[] = {{"key Esc", 0}, {"key Enter", 1}, {"key a", 1}, {"key Up", 1}, {"mouse 200 60\nwait 5\nclick left", 1}};
  for (const auto& c : cases) {
    boot(std::string("wait 20\n") + c.input + "\n");
    EXPECT_EQ(show(dlg::waitinput, "One line.]"), c.result) << c.input;
  }
}

TEST_F(Dialogs, AQuestionOfTwoButtonsAnswersToTheirLetters) {
  for (const char* key : {"y", "Y", "n", "N"}) {
    // Capitals are typed with Shift held. Buttons count from 0 in text order, so No answers 0 and
    // Yes 1.
    boot(std::string("wait 20\n") + (key[0] == 'Y' || key[0] == 'N' ? "press Shift\nkey " : "key ") + key + "\nrelease Shift\n");
    const bool yes = key[0] == 'y' || key[0] == 'Y';
    EXPECT_EQ(show(dlg::choose, "Race again?]}[ No [ Yes ]"), yes ? 1 : 0) << key;
  }
}

TEST_F(Dialogs, KeysMoveTheSelectionPastDisabledButtons) {
  const struct {
    const char* keys;
    std::array<int16_t, 3> disabled;
    int16_t result;
  } cases[] = {
      {"key Right\nkey Enter", {0, 1, 0}, 2},
      {"key Left\nkey Enter", {0, 1, 0}, 2},   // wraps from the first to the last
      {"key Down\nkey Down\nkey Enter", {0, 0, 0}, 2},
      {"key Right\nkey Enter\nkey Esc", {1, 1, 1}, -1},  // nothing to choose: only Esc leaves
      {"key Space", {1, 0, 0}, 1},  // a disabled default gives way to the next
  };
  for (const auto& c : cases) {
    boot(std::string("wait 20\n") + c.keys + "\n");
    // showdialog takes a span it may write to, so the constant table row is copied first.
    std::array<int16_t, 3> disabled = c.disabled;
    EXPECT_EQ(show(dlg::choose, "[ One [ Two [ Three ]", disabled), c.result) << c.keys;
  }
}

TEST_F(Dialogs, InAVerticalListTheWholeRowIsClickable) {
  const std::string list = "Where to?]}[ Garage]}[ Track]}[ Home]";
  boot("");
  // Drawn once only to learn where the box lies; the same text, centred again, must come up in the
  // same place for the click to hit.
  show(dlg::drawonly, list);
  const dlg::box b = dlg::lastbox();
  dlg::restorebackground();
  // The right end of the second row, far beyond its label's text.
  const int x = b.x + b.width - 9, y = b.y + 1 + 10 + 4 + 10 + 3 + 4;
  // The script's mouse counts two steps for each screen pixel across but one down, so only x is
  // doubled.
  boot("wait 20\nmouse " + std::to_string(2 * x) + " " + std::to_string(y) + "\nwait 5\nclick left\n");
  EXPECT_EQ(show(dlg::choose, list), 1);
}

TEST_F(Dialogs, FieldsAreReportedInTextOrder) {
  boot("");
  // Three fields need six numbers, x before y. The second field opens its line and so sits at the
  // left margin, 8 pixels into the box; the other two follow text and lie further right.
  std::array<int16_t, 6> places{};
  EXPECT_EQ(show(dlg::fields, "Name @]@ and @]", places), 3);
  const dlg::box b = dlg::lastbox();
  EXPECT_EQ(places[1], b.y + 1);
  EXPECT_EQ(places[3], b.y + 11);
  EXPECT_EQ(places[2], b.x + 8);
  EXPECT_GT(places[0], places[2]);
  EXPECT_GT(places[4], places[2]);
  EXPECT_EQ(places[5], places[3]);
  dlg::restorebackground();
}

TEST_F(Dialogs, AFlashingBoxStaysForEightSlowTicks) {
  boot("");
  const uint32_t start = engine::timer::readslowticks();
  EXPECT_EQ(show(dlg::flash, "Music on]"), 1);
  EXPECT_EQ(engine::timer::readslowticks() - start, 8u);
}

TEST_F(Dialogs, AFifthSavedBoxIsRefusedAndDrawsNothing) {
  boot("");
  const uint32_t backdrop = screensum();
  for (int i = 0; i < dlg::savedboxes; ++i) ASSERT_EQ(show(dlg::drawonly, "Box " + std::to_string(i) + "]"), 0);
  const uint32_t four = screensum();
  EXPECT_EQ(show(dlg::drawonly, "A fifth box]"), -1);
  EXPECT_EQ(screensum(), four);
  EXPECT_EQ(dlg::savedcount(), dlg::savedboxes);
  // The boxes are all centred and overlap, so the backdrop returns only if the last one saved is
  // the first restored.
  for (int i = 0; i < dlg::savedboxes; ++i) dlg::restorebackground();
  EXPECT_EQ(screensum(), backdrop);
}

TEST_F(Dialogs, WithoutMemoryForTheScreenUnderItNoBoxIsDrawn) {
  boot("");
  const uint32_t backdrop = screensum();
  // Leaves four paragraphs, 64 bytes, far too few to save the screen under a box. The call must
  // then return -1 without waiting for input.
  engine::memory::reservememory("filler", static_cast<uint16_t>(engine::memory::freeparagraphs() - 4));
  EXPECT_EQ(show(dlg::waitinput, "Not shown]"), -1);
  EXPECT_EQ(screensum(), backdrop);
}

TEST_F(Dialogs, ABoxOfABadTextStaysOnTheScreen) {
  boot("");
  std::string text;
  // Forty lines of a hundred letters, then a button label of 127, are both wider and taller than
  // the screen, so the box has to be cut to fit.
  for (int row = 0; row < 40; ++row) text += std::string(100, 'W') + "@]";
  text += "[" + std::string(127, 'M') + "[ Tail";
  // Behind the screen's 64000 bytes: nothing may be drawn there.
  const pc::farptr behind(0xA000, 64000);
  // The segment has 65536 bytes and the picture takes 64000, so these 1536 are all that is left.
  // They are checked once after the three boxes, and a stray write by any of them would show.
  pc::fill(behind, 0x5A, 1536);
  std::array<int16_t, 80> places{};
  // The places are beyond the lower right, beyond the upper left, and centred.
  for (const std::array<int16_t, 2> at : {std::array<int16_t, 2>{300, 195}, {-40, -30}, {dlg::centred, dlg::centred}}) {
    const int16_t fields = dlg::showdialog(dlg::fields, true, text, at[0], at[1], 4, places);
    const dlg::box b = dlg::lastbox();
    EXPECT_GE(b.x, 0);
    EXPECT_LE(b.x + b.width, 320);
    // Eight rows above and below the box must be on the screen too, not just the box itself.
    EXPECT_GE(b.y - 8, 0);
    EXPECT_LE(b.y + b.height + 8, 200);
    // The limit of 40 keeps the index within the 80 numbers of `places`; a negative answer skips
    // the loop.
    for (int16_t i = 0; i < fields && i < 40; ++i) {
      EXPECT_LT(places[static_cast<size_t>(2 * i)], 320);
      EXPECT_LT(places[static_cast<size_t>(2 * i + 1)], 200);
    }
    dlg::restorebackground();
  }
  for (uint16_t i = 0; i < 1536; ++i) ASSERT_EQ(pc::peek8(behind + i), 0x5A) << i;
}

}  // namespace
}  // namespace enginetest
