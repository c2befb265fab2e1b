// Display-mode support: the saved mode and its restore, Hercules, retrace.
#include "tests/support/mcgafixture.h"

#include "engine/display.h"
#include "engine/exitlist.h"
#include "platform/video.h"

namespace mcgatest {
namespace {

TEST(DisplayModes, TheModeDosHadIsRestoredAfterARunInAnotherMode) {
  pc::scopedmachine machine;
  uint8_t dosmode = pc::videomode();
  engine::display::savevideomode();
  pc::regs r;
  // AH 0 is the BIOS call that sets a mode, and AL holds the mode, 0Dh. The change goes past the
  // engine, so the second save would pick up 0Dh if it replaced the first.
  r.ax = 0x000D;
  pc::intr(0x10, r);
  engine::display::savevideomode();  // keeps the first
  engine::display::restorevideomode();
  EXPECT_EQ(pc::videomode(), dosmode);
}

TEST(DisplayModes, ColourTextModeAndHercules) {
  pc::scopedmachine machine;
  engine::display::colourtextmode();
  EXPECT_EQ(pc::videomode(), 3);
  // The mask 30h keeps the two display bits of the equipment byte; 30h, both set, means monochrome
  // and goes with text mode 7 below.
  EXPECT_EQ(pc::peek8(pc::farptr(pc::biosdata, pc::bda::equipment)) & 0x30, 0x10);
  engine::display::herculesgraphics();
  EXPECT_EQ(pc::peek8(pc::farptr(pc::biosdata, pc::bda::equipment)) & 0x30, 0x20);
  engine::display::restoretextmode();
  EXPECT_EQ(pc::videomode(), 7);
  EXPECT_EQ(pc::peek8(pc::farptr(pc::biosdata, pc::bda::equipment)) & 0x30, 0x30);
}

TEST(DisplayModes, WaitretraceReturnsAtTheStartOfARetrace) {
  pc::scopedmachine machine;
  for (int i = 0; i < 3; ++i) {
    engine::display::waitretrace();
    // The value 8 is bit 3 alone. The later rounds start just after that bit was seen set.
    EXPECT_EQ(engine::display::retracebit(), 8);
  }
}

}  // namespace
}  // namespace mcgatest
