// Dirty rectangles: every element of a frame records the screen rectangle it
// covered in one of 15 slots; the slots of this frame and of the frame before
// are merged into a short list of non-overlapping rectangles, so that the
// one-page builds copy only what changed from the off-screen page to the
// screen, each pixel once.
#pragma once

#include <cstdint>

#include "platform/memory.h"

namespace race::dirtyrects {

// Right and bottom exclusive; valid when left < right.
struct screenrect {
  int16_t left, right, top, bottom;
  friend bool operator==(const screenrect&, const screenrect&) = default;
};
constexpr screenrect emptyrect{9999, -1, 9999, -1};
constexpr screenrect fullscreen{0, 320, 0, 200};
constexpr bool valid(const screenrect& r) { return r.left < r.right; }

constexpr int slotcount = 15;
constexpr int maxrects = 3 * slotcount;
// Slots of the frame's elements.
constexpr int overlayslot = 0, groundslot = 1, objectslot = 2, playerslot = 3, opponentslot = 4,
              horizonslot = 5, clockslot = 6, cloudslot = 7;

struct rectlist {
  uint8_t count = 0;
  screenrect rects[maxrects];
  int16_t order[maxrects];
};

// The bounding rectangle; right edges rounded up to the adapter's byte.
void unionrect(const screenrect& a, const screenrect& b, screenrect& out);
// 1 when r and c do not meet (r unchanged), else 0 with r clipped to c.
int intersectrect(screenrect& r, const screenrect& c);
// Grows r to include the pixel (x, y).
void extendrect(int16_t x, int16_t y, screenrect& r);
// Merges r into the list, which never holds two overlapping rectangles.
void addrect(rectlist& list, screenrect r);
// Slot by slot: set A's rectangle (flag bit 0), set B's (bit 1) or their
// union, clipped to `clip`, added to the list.
void gatherrects(int count, const uint8_t* flags, const screenrect* a, const screenrect* b, const screenrect& clip,
                 rectlist& list);
// The list's order from the top rectangle down.
void sortrects(rectlist& list);

// The two slot sets and the renderer's working slots. In a one-page build
// the second set is this frame's and the first the previous frame's; in the
// two-page build each set belongs to one page (page 1 draws into the first).
screenrect* slotset(int which);
screenrect* thisframe();
screenrect* previousframe();
screenrect* workingslots();
uint8_t* slotflags();
rectlist& dirtylist();

// Every slot of both sets back to the full screen (slot 0) and empty (the
// rest), so that the next frame copies everything.
void resetdirtyrects();

// The off-screen page of the one-page builds, and the camera heading of
// this frame and of the last frame shown.
void setoffscreenpage(pc::farptr page);
pc::farptr offscreenpage();
void setframeheading(int16_t heading);
int16_t frameheading();
int16_t shownheading();

// Copies the drawn view from the off-screen page to the screen: all of it
// when a full redraw is pending or partial updates are off, else the
// changed rectangles. Nothing in the two-page build.
void showview(const screenrect& view);

}  // namespace race::dirtyrects
