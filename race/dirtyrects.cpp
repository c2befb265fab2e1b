/*
 * Turns the rectangles that two successive frames recorded in their slots into one list without
 * overlaps, then copies the off-screen page to the screen once per rectangle through the driver's
 * clip window. showview() is the step that ends a frame: the view must already be drawn, its slots
 * filled and its heading set. Behind it, gatherrects() merges slot by slot, addrect() keeps the
 * list free of overlaps and sortrects() gives the copying order. With partial updates on, the
 * frame's slots and heading then become the previous frame's, which the next comparison relies on.
 */
#include "race/dirtyrects.h"

#include <algorithm>

#include "engine/display.h"
#include "engine/fixmath.h"
#include "engine/menuinput.h"
#include "engine/toolkit.h"
#include "platform/modulestate.h"
#include "race/viewsettings.h"

using engine::display::driverentries;

namespace race::dirtyrects {
namespace {

struct dirtyrectsstate {
  screenrect sets[2][slotcount];
  screenrect working[slotcount];
  uint8_t flags[slotcount] = {};
  rectlist dirty;
  pc::farptr page;
  int16_t heading = 0;       // of the frame being drawn
  int16_t shownheading = 0;  // of the last frame shown
};
pc::modulestate<dirtyrectsstate> self;

// Bits of a slot's flag byte; fromboth is the two combined, 1 | 2.
constexpr uint8_t fromthis = 1, fromprevious = 2, fromboth = 3;

uint16_t xunit() { return driverentries().startup.pixelsperbyte; }

// With a unit of 8 and a mask that clears the low three bits, 13 becomes 20 and then 16; a right
// edge already on the unit stays put.
int16_t roundedright(int16_t right) {
  const uint16_t unit = xunit();
  if (unit == 1) return right;
  return static_cast<int16_t>((right + unit - 1) & driverentries().startup.xalignmask);
}

// The comparisons are strict because right and bottom are exclusive: columns 0 to 10 and 10 to 20
// share an edge but no pixel.
bool overlap(const screenrect& q, const screenrect& r) {
  return q.left < r.right && r.left < q.right && r.top < q.bottom && q.top < r.bottom;
}
bool inside(const screenrect& inner, const screenrect& outer) {
  return outer.left <= inner.left && outer.right >= inner.right && outer.top <= inner.top &&
         outer.bottom >= inner.bottom;
}
// Two rectangles that share a whole side have a bounding rectangle with no pixel outside them, so
// joining them costs no extra copying.
bool touching(const screenrect& q, const screenrect& r) {
  bool samecolumns = r.left == q.left && r.right == q.right;
  bool samerows = r.top == q.top && r.bottom == q.bottom;
  return (samecolumns && (r.top == q.bottom || r.bottom == q.top)) ||
         (samerows && (r.left == q.right || q.left == r.right));
}
screenrect bounds(const screenrect& a, const screenrect& b) {
  return {std::min(a.left, b.left), std::max(a.right, b.right), std::min(a.top, b.top),
          std::max(a.bottom, b.bottom)};
}

// Later entries move down one place, so a loop that removes entry i must look at i again.
void removeat(rectlist& list, int i) {
  std::copy(list.rects + i + 1, list.rects + list.count, list.rects + i);
  --list.count;
}

// A full list takes the bounding rectangle of everything in one entry: more
// is copied than changed, but nothing is missed and nothing overflows.
void append(rectlist& list, const screenrect& r) {
  if (list.count < maxrects) {
    list.rects[list.count++] = r;
    return;
  }
  screenrect all = r;
  for (int i = 0; i < list.count; ++i) all = bounds(all, list.rects[i]);
  list.rects[0] = all;
  list.count = 1;
}

// Cuts q and r into the bands above, beside and below their overlap.
void splitbands(rectlist& list, int i, const screenrect& r) {
  // A copy, since removeat() overwrites the entry. With q at columns and rows 0 to 10 and r at 5
  // to 15, the bands are columns 0 to 10 in rows 0 to 5, columns 0 to 15 in rows 5 to 10, and
  // columns 5 to 15 in rows 10 to 15. Each goes through addrect() because it may meet other
  // entries.
  const screenrect q = list.rects[i];
  removeat(list, i);
  const int16_t top = std::max(q.top, r.top), bottom = std::min(q.bottom, r.bottom);
  if (q.top < r.top) addrect(list, {q.left, q.right, q.top, r.top});
  else if (r.top < q.top) addrect(list, {r.left, r.right, r.top, q.top});
  addrect(list, {std::min(q.left, r.left), std::max(q.right, r.right), top, bottom});
  if (q.bottom > r.bottom) addrect(list, {q.left, q.right, r.bottom, q.bottom});
  else if (r.bottom > q.bottom) addrect(list, {r.left, r.right, q.bottom, r.bottom});
}

// The page is a window: its descriptor's first two words are the far
// address of its block, which begins as a shape of the page's size.
void copypage() {
  engine::menuinput::hidecursor();
  driverentries().putshapeclippos(pc::farptr(pc::peek16(self.page + 2), pc::peek16(self.page)));
}

void copyrects(const screenrect& view) {
  std::fill(self.flags, self.flags + slotcount, fromboth);
  const bool sameheading = self.heading == self.shownheading || viewsettings::detail() >= viewsettings::coarsestdetail;
  // An unmoved horizon rectangle still has new contents when the heading turned, so it is skipped
  // only if the heading is the same too, or the detail setting is at or beyond the coarsest.
  if (thisframe()[horizonslot] == previousframe()[horizonslot] && sameheading) self.flags[horizonslot] = 0;
  self.dirty.count = 0;
  gatherrects(slotcount, self.flags, thisframe(), previousframe(), view, self.dirty);
  sortrects(self.dirty);
  // An empty list leads to a copy of the view's full width, not to no copy.
  if (self.dirty.count == 0) {
    driverentries().setclip(0, 320, view.top, view.bottom);
    copypage();
    return;
  }
  for (int i = 0; i < self.dirty.count; ++i) {
    const screenrect& r = self.dirty.rects[self.dirty.order[i]];
    driverentries().setclip(r.left, r.right, r.top, r.bottom);
    copypage();
  }
}

}  // namespace

void unionrect(const screenrect& a, const screenrect& b, screenrect& out) {
  out = bounds(a, b);
  out.right = roundedright(out.right);
}

// Both rectangles have exclusive far edges, so merely sharing an edge counts as not meeting.
int intersectrect(screenrect& r, const screenrect& c) {
  if (r.right < r.left || r.left >= c.right || c.left >= r.right || r.top >= c.bottom || c.top >= r.bottom) return 1;
  r = {std::max(r.left, c.left), std::min(r.right, c.right), std::max(r.top, c.top), std::min(r.bottom, c.bottom)};
  return 0;
}

// Starting from emptyrect, the pixel (12, 7) gives columns 12 to 13 and rows 7 to 8, as 9999 and
// -1 lose every comparison with screen coordinates.
void extendrect(int16_t x, int16_t y, screenrect& r) {
  r.left = std::min(r.left, x);
  r.right = std::max<int16_t>(r.right, static_cast<int16_t>(x + 1));
  r.top = std::min(r.top, y);
  r.bottom = std::max<int16_t>(r.bottom, static_cast<int16_t>(y + 1));
}

void addrect(rectlist& list, screenrect r) {
  r.right = roundedright(r.right);
  for (int i = 0; i < list.count;) {
    const screenrect& q = list.rects[i];
    if (!overlap(q, r)) {
      ++i;
    } else if (inside(r, q)) {
      return;
    } else if (inside(q, r)) {
      // The index stays, as the next entry has moved into this place.
      removeat(list, i);
    } else {
      // The bands replace both rectangles and are added by recursion, so nothing of r is left to
      // do here.
      splitbands(list, i, r);
      return;
    }
  }
  for (int i = 0; i < list.count; ++i)
    if (touching(list.rects[i], r)) {
      // The joined rectangle is added afresh because it may now share a whole side with another
      // entry.
      const screenrect joined = bounds(list.rects[i], r);
      removeat(list, i);
      addrect(list, joined);
      return;
    }
  append(list, r);
}

void gatherrects(int count, const uint8_t* flags, const screenrect* a, const screenrect* b, const screenrect& clip,
                 rectlist& list) {
  for (int i = 0; i < count; ++i) {
    const bool froma = (flags[i] & fromthis) && valid(a[i]);
    const bool fromb = (flags[i] & fromprevious) && valid(b[i]);
    if (!froma && !fromb) continue;
    screenrect r;
    if (froma && fromb) unionrect(a[i], b[i], r);
    else r = froma ? a[i] : b[i];
    // Clipping comes before adding, so that parts outside the view neither split nor join entries.
    if (intersectrect(r, clip) == 0) addrect(list, r);
  }
}

void sortrects(rectlist& list) {
  list.order[0] = 0;
  if (list.count < 2) return;
  int16_t keys[maxrects];
  for (int i = 0; i < list.count; ++i) {
    // Negating makes the topmost rectangle's key the largest: tops 40 and 10 give -40 and -10.
    keys[i] = static_cast<int16_t>(-list.rects[i].top);
    list.order[i] = static_cast<int16_t>(i);
  }
  engine::fixmath::sortbykey(list.count, keys, list.order);
}

screenrect* slotset(int which) { return self.sets[which & 1]; }
screenrect* thisframe() {
  const bool pageone = driverentries().startup.twopages && viewsettings::current().pageindex == 1;
  return slotset(pageone ? 0 : 1);
}
screenrect* previousframe() { return thisframe() == slotset(0) ? slotset(1) : slotset(0); }
screenrect* workingslots() { return self.working; }
uint8_t* slotflags() { return self.flags; }
rectlist& dirtylist() { return self.dirty; }

void resetdirtyrects() {
  if (!viewsettings::partialupdate()) return;
  for (screenrect* set : {slotset(0), slotset(1)}) {
    // With slot 0 full in both sets, the union stays full even after the next frame records a
    // smaller rectangle there.
    set[0] = fullscreen;
    std::fill(set + 1, set + slotcount, emptyrect);
  }
}

void setoffscreenpage(pc::farptr page) { self.page = page; }
pc::farptr offscreenpage() { return self.page; }
void setframeheading(int16_t heading) { self.heading = heading; }
int16_t frameheading() { return self.heading; }
int16_t shownheading() { return self.shownheading; }

void showview(const screenrect& view) {
  if (driverentries().startup.twopages) return;
  const viewsettings::settings& s = viewsettings::current();
  engine::toolkit::drawtoscreen();
  if (s.fullredraw) {
    copypage();
  } else if (!viewsettings::partialupdate()) {
    driverentries().setclip(view.left, view.right, view.top, view.bottom);
    copypage();
  } else {
    copyrects(view);
  }
  engine::menuinput::showcursor();
  // This runs after a full redraw as well, so the next partial update compares with what is really
  // on the screen.
  if (viewsettings::partialupdate()) {
    self.shownheading = self.heading;
    std::copy(thisframe(), thisframe() + slotcount, previousframe());
  }
}

}  // namespace race::dirtyrects
