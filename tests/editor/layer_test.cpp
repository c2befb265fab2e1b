// The editor's 2D layer: the three copy modes and their clipping, text, the
// headless back end's scripted input, virtual time and PNG dumps.
#include <gtest/gtest.h>

#include "editor/gfx/image.h"
#include "editor/gfx/text.h"
#include "tests/editor/fixture.h"

namespace {

using namespace quarvel::gfx;
using editortest::EditorTest;

class Layer : public EditorTest {};

// The three modes are told apart by one pixel in the mask colour and one half-transparent red
// pixel, both copied onto opaque blue. Opaque stores both as they are, transparent leaves blue
// under the mask colour and stores the red unmixed, and alpha mixes: at 0x80 the red gives 0x80
// and the blue the remaining 0x7F, hence 0xFF80007F.
TEST_F(Layer, CopiesByMode) {
  image source(2, 1);
  source.set(0, 0, maskcolour);
  source.set(1, 0, 0x80FF0000);  // half-transparent red
  struct row {
    copymode mode;
    colour left, right;
  } rows[] = {
      {copymode::opaque, maskcolour, 0x80FF0000},
      {copymode::transparent, 0xFF0000FF, 0x80FF0000},
      {copymode::alpha, blend(maskcolour, 0xFF0000FF), 0xFF80007F},
  };
  for (const row& r : rows) {
    // The blue is laid anew for each mode, as a pixel the transparent mode skips would otherwise
    // still show the opaque copy.
    fillbox(0, 0, 9, 9, 0xFF0000FF);
    copyimage(source, 0, 0, 2, 1, 3, 3, r.mode);
    EXPECT_EQ(pixel(3, 3), r.left) << static_cast<int>(r.mode);
    EXPECT_EQ(pixel(4, 3), r.right) << static_cast<int>(r.mode);
  }
}

TEST_F(Layer, CopiesClipToPictureAndScreen) {
  image source(4, 4);
  for (colour& c : source.pixels) c = 0xFF112233;
  fillbox(0, 0, screenwidth - 1, screenheight - 1, 0);
  // From (2, 2) the picture has two columns and two rows left. Its row 2 falls on screen row -1
  // and is lost, row 3 lands on row 0, and only the first of its columns is still on the screen.
  copyimage(source, 2, 2, 8, 8, screenwidth - 1, -1, copymode::opaque);  // rectangle beyond both
  EXPECT_EQ(pixel(screenwidth - 1, 0), 0xFF112233u);
  EXPECT_EQ(pixel(screenwidth - 1, 1), 0u);  // the picture has only one more row there
  // Clipping at the picture's upper left must shift the target as well: source (0, 0) lands on (3,
  // 3), and (0, 0) to (2, 2) stay as they were.
  copyimage(source, -3, -3, 4, 4, 0, 0, copymode::opaque);
  EXPECT_EQ(pixel(0, 0), 0u);
  EXPECT_EQ(pixel(3, 3), 0xFF112233u);
}

TEST_F(Layer, BoxesIncludeBothCornersInAnyOrder) {
  fillbox(0, 0, 20, 20, 0);
  fillbox(12, 12, 10, 10, 0xFFFFFFFF);
  EXPECT_EQ(pixel(10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(pixel(12, 12), 0xFFFFFFFFu);
  EXPECT_EQ(pixel(13, 12), 0u);
  fillbox(-50, -50, -1, -1, 0xFFFFFFFF);  // wholly outside: nothing, and no fault
}

TEST_F(Layer, TextIsTransparentAndEightPixelsACharacter) {
  fillbox(0, 0, 40, 20, 0xFF000001);
  drawtext(0, 0, "Il", 0xFFFFFFFF);
  int inked = 0;
  // Two characters of 8 x 16 pixels fill this square; the loop after it checks that a third cell
  // is untouched.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) inked += pixel(x, y) == 0xFFFFFFFF;
  EXPECT_GT(inked, 20);
  EXPECT_EQ(pixel(0, 0), 0xFF000001u);  // the cell's background stays
  for (int x = 16; x < 24; ++x) EXPECT_EQ(pixel(x, 8), 0xFF000001u);
  // Every printable character and the two arrows have a picture; others none.
  for (int c = 33; c < 127; ++c) {
    const uint8_t* g = glyph(static_cast<unsigned char>(c));
    EXPECT_TRUE(std::any_of(g, g + 16, [](uint8_t r) { return r != 0; })) << c;
  }
  for (unsigned char c : {24, 25}) EXPECT_NE(glyph(c)[5], 0);
  EXPECT_EQ(glyph(200)[5], 0);
}

TEST_F(Layer, ScriptedInputArrivesOnVirtualTime) {
  layer("wait 10\nkey a\nkey Ctrl+E\nkey F12\npress Shift\nmouse 100 200\nmousedown left\nwheel -2\n"
        "wait 5\nrelease Shift\nmouseup left\nkey Close\n");
  // Script waits count hundredths of a second, so the first key is due at 0.1. The loop below ends
  // only because the calls in it move the virtual clock.
  EXPECT_EQ(pollkey(), nokey);  // nothing before a tenth of a second
  while (seconds() < 0.1) pollmouse();
  EXPECT_EQ(pollkey(), 'a');
  EXPECT_EQ(pollkey(), controlkey('E'));
  EXPECT_EQ(pollkey(), functionkey(12));
  mousestate m = pollmouse();
  EXPECT_TRUE(shiftheld());
  EXPECT_EQ(m.x, 100);
  EXPECT_EQ(m.y, 200);
  EXPECT_EQ(m.buttons, leftbutton);
  EXPECT_EQ(m.wheel, -2);
  // This passes the script's "wait 5", so the releases and the close key are due at the next poll.
  pause(0.05);
  EXPECT_FALSE(shiftheld());
  EXPECT_EQ(pollmouse().buttons, 0);
  EXPECT_EQ(pollkey(), closekey);
}

TEST_F(Layer, BadScriptLinesStopTheRun) {
  // In turn: an unknown key, a modifier that cannot be held, an unknown button, a missing y, an
  // unknown command and a missing file name.
  for (const char* line : {"key Hyper", "press Ctrl", "click sideways", "mouse 5", "jump 3", "shot"}) {
    SCOPED_TRACE(line);
    EXPECT_THROW(layer(line), programend);
  }
}

TEST_F(Layer, TheRunEndsAMinuteAfterTheScript) {
  layer("wait 100\nkey a\n");
  try {
    // The exception is the only way out of this loop; if the run did not end, the test would hang
    // and not fail.
    for (;;) pollmouse();
  } catch (const programend& end) {
    EXPECT_EQ(end.code, 3);
    EXPECT_GT(seconds(), 60.0);
  }
}

TEST_F(Layer, ShotsArePngFiles) {
  layer("shot picture\n");
  lockscreen();
  fillbox(0, 0, screenwidth - 1, screenheight - 1, 0xFF102030);
  fillbox(0, 0, 9, 9, 0xFFFFFFFF);  // not shown until the unlock
  pollmouse();
  unlockscreen();
  auto png = editortest::readbytes(folder / "picture.png");
  // A PNG file begins with eight signature bytes, the second of them 'P'. The assertion also keeps
  // png[1] from being read out of an empty vector.
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
}

}  // namespace
