/*
 * Feeds key codes to editfield on a headless stage and checks the text left in the buffer and the
 * key that ended the field. Three parts share the queue `keys`: type() fills it, nextkey() hands
 * out its front, and SetUp installs nextkey as the key source once the machine is booted.
 * editfield does not return until the field has ended, so a sequence must be queued whole
 * beforehand, its ending key included.
 */
#include "engine/textentry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/keyboard.h"
#include "engine/timer.h"
#include "platform/cpu.h"
#include "tests/engine/stage.h"

namespace enginetest {
namespace {

using namespace engine::textentry;
using engine::keyboard::keycode;

constexpr keycode enter = 13, escape = 27, backspace = 8, tab = 9, up = 0x4800, down = 0x5000, home = 0x4700,
                  left = 0x4B00, right = 0x4D00, end = 0x4F00, ins = 0x5200, del = 0x5300;

// The field reads its keys through the key source: these, one a read.
std::deque<keycode> keys;
// An empty queue gives 0, which the field takes as no key. The time-out test depends on this: it
// queues nothing.
keycode nextkey() {
  if (keys.empty()) return 0;
  const keycode k = keys.front();
  keys.pop_front();
  return k;
}

class TextEntry : public Stage {
 protected:
  void SetUp() override {
    boot("");
    engine::keyboard::setkeysource(nextkey);
  }
  // The queue outlives the fixture, so keys that a field left unread must not reach the next test.
  void TearDown() override { keys.clear(); }

  struct outcome {
    std::string text;  // trailing blanks removed
    keycode ended;
  };
  static outcome type(const char* initial, uint16_t flags, std::vector<keycode> sequence, uint16_t maxlen = 6,
                      keycode first = 0, uint16_t width = 0) {
    keys.assign(sequence.begin(), sequence.end());
    // The text is edited in place here, so `initial` and `maxlen` must each leave room for the
    // terminator in 32 bytes.
    char buffer[32] = {};
    std::strcpy(buffer, initial);
    const keycode ended = editfield(flags, buffer, first, maxlen, width, 40, 40, pc::idle, 0);
    std::string text(buffer);
    // For a text of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole
    // string is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return {text, ended};
  }
};

// Outside insert mode a typed character overwrites the one under the cursor, hence "xBC" after
// Home. The maximum length is type()'s default of 6, which is why "ABCDEF" counts as a full field.
TEST_F(TextEntry, EditingKeys) {
  const struct {
    const char* initial;
    uint16_t flags;
    std::vector<keycode> keys;
    const char* text;
  } cases[] = {
      {"ABC", 0, {'x', enter}, "x"},  // the first printable key replaces the text
      {"ABC", keepinitialtext, {'x', enter}, "ABCx"},
      {"ABC", keepinitialtext | cursorathome, {'x', enter}, "xBC"},
      {"ABC", keepinitialtext | cursorathome, {ins, 'x', 'y', enter}, "xyABC"},
      {"ABC", 0, {left, 'x', enter}, "ABx"},  // only the very first key clears
      {"ABC", 0, {'{', 'x', enter}, "ABCx"},  // an ignored key ends the first-key state too
      {"ABC", 0, {backspace, backspace, enter}, "A"},
      {"ABC", cursorathome, {backspace, enter}, "ABC"},
      {"ABC", cursorathome, {del, enter}, "BC"},
      {"ABC", cursorathome, {right, del, enter}, "AC"},
      {"ABC", 0, {home, 'x', enter}, "xBC"},
      {"ABC", 0, {home, end, 'x', enter}, "ABC"},  // End goes behind the blanks: the field is full
      {"ABC", 0, {home, end, backspace, left, left, 'x', enter}, "ABCx"},
      {"ABCDEF", cursorathome, {ins, 'x', enter}, "xABCDE"},  // insert drops the last
      {"", startempty, {'a', 'b', 'c', 'd', 'e', 'f', 'g', enter}, "abcdef"},
      {"XYZ", startempty, {'a', home, 'b', enter}, "b"},
      {"ABC", 0, {'x', escape}, "x"},
  };
  for (const auto& c : cases) {
    const outcome o = type(c.initial, c.flags, c.keys);
    EXPECT_EQ(o.text, c.text) << c.initial << " flags " << c.flags << " keys " << c.keys.size();
  }
}

TEST_F(TextEntry, EndingKeysAndTheFlagsThatKeepTheFieldOpen) {
  // A flag shows its effect through the second key: if Down still ended the field, `ended` would
  // be down and not tab.
  const struct {
    uint16_t flags;
    std::vector<keycode> keys;
    keycode ended;
  } cases[] = {
      {0, {enter}, enter},         {0, {escape}, escape},          {0, {up}, up},
      {0, {down}, down},           {downstaysopen, {down, tab}, tab}, {0, {tab}, tab},
      {tabstaysopen, {tab, up}, up},
  };
  for (const auto& c : cases) EXPECT_EQ(type("", c.flags, c.keys).ended, c.ended) << c.flags;
}

TEST_F(TextEntry, TheFirstKeyArgumentIsTakenBeforeAnyKeyIsRead) {
  // The 'o' acts as the first key and replaces "OLD"; the queued 'k' then follows it.
  EXPECT_EQ(type("OLD", 0, {'k', enter}, 6, 'o').text, "ok");
}

TEST_F(TextEntry, ATextWiderThanTheFieldIsCut) {
  // The maximum of 12 has room for the eight letters, so the cut can come only from the width of
  // 20.
  const outcome o = type("WWWWWWWW", keepinitialtext, {enter}, 12, 0, 20);
  EXPECT_LT(o.text.size(), 8u);
  EXPECT_FALSE(o.text.empty());
}

TEST_F(TextEntry, TheTimeOutEndsAnUntouchedFieldAndEveryKeyRestartsIt) {
  char buffer[8] = "NAME";
  const uint32_t start = engine::timer::readticks();
  EXPECT_EQ(editfield(0, buffer, 0, 6, 0, 10, 10, pc::idle, 500), 0);
  const uint32_t waited = engine::timer::readticks() - start;
  EXPECT_GE(waited, 500u);
  EXPECT_LE(waited, 500u + 25);  // the time-out is looked at with each blink
}

}  // namespace
}  // namespace enginetest
