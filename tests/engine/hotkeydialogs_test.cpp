#include "engine/hotkeydialogs.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/keyboard.h"
#include "platform/input.h"
#include "tests/engine/fixture.h"

namespace {

using namespace engine::keyboard;

constexpr uint16_t ctrl = 0x1D, alt = 0x38;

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
  tapwith(0, 0x1E);
  EXPECT_EQ(readkey(), 'a');
  restorekeyboard();
}

TEST(HotKeyDialogs, QuitKeysEndTheProgramThroughTheExitList) {
  for (uint16_t scan : {0x10, 0x2D}) {  // Ctrl+Q, Ctrl+X
    pc::scopedmachine machine;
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
