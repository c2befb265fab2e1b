/*
 * Paints the backdrop of a frame. loadscenery must have set the pictures, their heights and the
 * colours before anything is drawn. drawhorizon then projects the horizon: without roll it is one
 * row, painted by drawbackdropband, and with roll two projected points decide between a single
 * colour, level strips or two polygons. With partial updates the horizon's band is stored in the
 * working slots and compared with the page's last frame, so that only changed rectangles are
 * repainted. rememberheading belongs after drawhorizon, since the comparison needs the heading of
 * the earlier frame.
 */
#include "race/horizon.h"

#include <algorithm>
#include <cstdlib>

#include "engine/display.h"
#include "engine/fixmath.h"
#include "engine/memory.h"
#include "engine/polygon.h"
#include "engine/resources.h"
#include "engine/shapefiles.h"
#include "platform/modulestate.h"
#include "race/viewsettings.h"

using engine::display::driverentries;

namespace race::horizon {
namespace {

namespace fm = engine::fixmath;
using dirtyrects::horizonslot;

// Nine bytes hold the longest name, eight letters, and its terminator.
constexpr char scenerynames[backgrounds][9] = {"desert", "tropical", "alpine", "city", "country"};
constexpr const char* picturenames[4] = {"scen", "sce2", "sce3", "sce4"};
constexpr uint8_t skymaterial = 17, groundmaterial = 16, bandmaterial = 100;
constexpr int16_t sidedistance = 18000;
constexpr int16_t steepextent = 16000;
constexpr int16_t slightrows = 96;
constexpr int maxstrips = 32;

// The file block is owned here and released by freescenery. The pictures point into it, so they
// are valid only while loaded is not -1.
struct horizonstate {
  pc::farptr file;
  pc::farptr pictures[4];
  int16_t heights[4] = {};
  int16_t lowest = 0, tallest = 0;
  int loaded = -1;
  uint16_t sky = 0, ground = 0, band = 0, needle = 0;
  int16_t pageheading[2] = {};
  int16_t lastheading = 0;  // of the frame before, whichever page it went to
};
pc::modulestate<horizonstate> self;

using engine::fixmath::wrap16;
bool coarsest() { return viewsettings::detail() >= viewsettings::coarsestdetail; }
bool partial() { return viewsettings::partialupdate(); }

// Leaves the clip window set to the filled rectangle, so whoever draws next must set its own.
void fill(int16_t left, int16_t right, int16_t top, int16_t bottom, uint16_t colour) {
  if (left >= right || top >= bottom) return;
  driverentries().setclip(left, right, top, bottom);
  driverentries().clearwindow(colour);
}
void fill(const screenrect& r, uint16_t colour) { fill(r.left, r.right, r.top, r.bottom, colour); }

// The slot set this page drew its last frame into: the previous frame's in
// the one-page builds, this page's own in the two-page build.
screenrect* lastframeofpage() {
  return driverentries().startup.twopages ? dirtyrects::thisframe() : dirtyrects::previousframe();
}

// Repaints what this page's last frame covered, and the new horizon band.
void repaintchanged(const screenrect& view, uint8_t bandflag, int16_t heading, int16_t y, bool tilted) {
  uint8_t* flags = dirtyrects::slotflags();
  std::fill(flags, flags + dirtyrects::slotcount, 1);
  // The other slots are always gathered. The band's flag is 0 only for a level horizon that has
  // not changed, and 3 otherwise.
  flags[horizonslot] = bandflag;
  dirtyrects::rectlist& list = dirtyrects::dirtylist();
  list.count = 0;
  dirtyrects::gatherrects(dirtyrects::slotcount, flags, lastframeofpage(), dirtyrects::workingslots(), view, list);
  const screenrect& band = dirtyrects::workingslots()[horizonslot];
  for (int i = 0; i < list.count; ++i) {
    const screenrect& r = list.rects[i];
    // With a tilted horizon y is not used: what lies wholly above the band is sky and wholly below
    // it ground, while the band itself is painted in strips by the caller.
    if (!tilted) drawbackdropband(r, heading, y);
    else if (r.bottom <= band.top) fill(r, self.sky);
    else if (r.top >= band.bottom) fill(r, self.ground);
  }
}

// Whether the heading and band are those this page showed last time.
bool unchanged(int page, int16_t heading) {
  const int16_t before = coarsest() ? self.lastheading : self.pageheading[page & 1];
  // Reads the working slot, so this frame's band must be stored there before the call.
  return heading == before && dirtyrects::workingslots()[horizonslot] == lastframeofpage()[horizonslot];
}

int16_t wholeview(const screenrect& view, uint16_t colour) {
  fill(view, colour);
  return 1;
}

// A tilted horizon from (x2, y2) to (x1, y1): nearly level across the view
// in vertical strips, each with its own horizon row; else two polygons.
int16_t tilted(const screenrect& view, int16_t heading, fm::screenpoint p1, fm::screenpoint p2) {
  // Linear interpolation, with the product in 64 bits. It is used only once p2 is known to lie
  // left of column 0 and p1 right of 320, so the divisor is never zero. From (-100, 80) to (400,
  // 130), column 0 gives row 90 and column 319 row 121.
  auto rowat = [&](int32_t x) {
    return static_cast<int32_t>(p2.y + int64_t{p1.y - p2.y} * (x - p2.x) / (p1.x - p2.x));
  };
  if (!coarsest() && p2.x < 0 && p1.x > 320) {
    const int32_t y0 = rowat(0), y319 = rowat(319);
    const bool crosses = std::max(y0, y319) >= view.top && std::min(y0, y319) < view.bottom;
    // A steeper line would show visible steps between strips, so it goes to the polygons, which
    // have no panorama.
    if (crosses && std::abs(y319 - y0) < slightrows) {
      const int16_t dy = wrap16(y319 - y0);
      screenrect band = view;
      if (partial()) {
        screenrect& slot = dirtyrects::workingslots()[horizonslot];
        // The band reaches from the higher end of the line, less the tallest picture, down to the
        // lower end. With ends at 90 and 121 and a tallest picture of 40 it covers rows 50 to 121.
        slot = {0, 320, std::max<int16_t>(view.top, wrap16(std::min<int32_t>(y0, y0 + dy) - self.tallest)),
                wrap16(std::max<int32_t>(y0, y0 + dy))};
        if (!viewsettings::current().fullredraw) repaintchanged(view, 3, heading, 0, true);
        band = {0, 320, slot.top, slot.bottom};
      }
      if (dirtyrects::intersectrect(band, view) == 0) {
        // One strip per row of difference and one more, up to the limit: a difference of 31 rows
        // gives 32 strips of 10 columns.
        const int n = std::min(std::abs(dy) + 1, maxstrips);
        int16_t left = 0;
        for (int i = 0; i < n; ++i) {
          // The mask moves the edge to a column the display can start at. If a strip becomes empty
          // by this, left stays put and the next strip covers the gap.
          const int16_t right = wrap16(((i + 1) * 320 / n) & driverentries().startup.xalignmask);
          if (right > left) drawbackdropband({left, right, band.top, band.bottom}, heading, wrap16(y0 + i * dy / n));
          left = std::max(left, right);
        }
      }
      return 0;
    }
  }
  const fm::angle a = fm::polarangle(wrap16(p1.x - p2.x), wrap16(p1.y - p2.y));
  // Moves an end point far out along an angle. The sum is made in 32 bits and clamped, so that it
  // cannot wrap to the other side of the screen.
  auto away = [](fm::screenpoint p, int a) {
    auto clamp = [](int32_t v) { return wrap16(std::clamp<int32_t>(v, -fm::offscreen, fm::offscreen)); };
    return engine::polygon::point{clamp(p.x + int32_t{fm::fixmul(fm::sine(wrap16(a)), steepextent)}),
                                  clamp(p.y + int32_t{fm::fixmul(fm::cosine(wrap16(a)), steepextent)})};
  };
  const engine::polygon::point a1{p1.x, p1.y}, a2{p2.x, p2.y};
  // The sky's far corners lie an eighth of a turn either side of the line's perpendicular, at a +
  // 128 and a + 384. The ground uses the same angles plus 512, so the two shapes meet exactly
  // along the horizon line.
  const engine::polygon::point sky[4] = {a1, away(p1, a + 128), away(p2, a + 384), a2};
  const engine::polygon::point ground[4] = {a2, away(p2, a + 640), away(p1, a + 896), a1};
  driverentries().setclip(view.left, view.right, view.top, view.bottom);
  engine::polygon::solidpolygon(self.sky, 4, sky);
  engine::polygon::solidpolygon(self.ground, 4, ground);
  return 1;
}

int16_t rolled(const screenrect& view, int16_t up, const fm::matrix3& m, int16_t heading, int16_t eyey) {
  fm::vector3 left, right;
  // Two points on the horizon, 18000 to either side and 15000 ahead, lowered by the eye's height.
  // An up of -1 mirrors both sideways and in depth.
  fm::rotatevector({wrap16(up * sidedistance), wrap16(-eyey), wrap16(up * horizondistance)}, m, left);
  fm::rotatevector({wrap16(-up * sidedistance), wrap16(-eyey), wrap16(up * horizondistance)}, m, right);
  // A point at or behind the eye cannot be projected.
  if (left.z < 1 || right.z < 1) return wholeview(view, self.sky);
  const fm::screenpoint p1 = fm::projectpoint(left), p2 = fm::projectpoint(right);
  // When both ends lie beyond the same edge, the view is wholly on one side of the line, and the
  // order of the ends tells which. With both to the right and p1 the higher one, the sky is on the
  // left, where the view is.
  if (p1.x > 320 && p2.x > 320) return wholeview(view, p1.y < p2.y ? self.sky : self.ground);
  if (p1.x < 0 && p2.x < 0) return wholeview(view, p2.y < p1.y ? self.sky : self.ground);
  if (p1.y > view.bottom && p2.y > view.bottom) return wholeview(view, p2.x < p1.x ? self.sky : self.ground);
  if (p1.y < view.top && p2.y < view.top) return wholeview(view, p1.x < p2.x ? self.sky : self.ground);
  return tilted(view, heading, p1, p2);
}

}  // namespace

void loadscenery(uint8_t background, uint8_t flags) {
  const int index = background < backgrounds ? background : backgrounds - 1;
  // A scenery that is already loaded is not read again, and colouronly skips the pictures
  // altogether. The colours below are set on every call.
  if (!(flags & colouronly) && index != self.loaded) {
    freescenery();
    self.file = engine::shapefiles::loadshapefile(scenerynames[index]);
    self.lowest = 32767, self.tallest = 0;
    for (int i = 0; i < 4; ++i) {
      self.pictures[i] = engine::resources::locateshape(self.file, picturenames[i]);
      // The picture's height is the second word of its header.
      self.heights[i] = static_cast<int16_t>(pc::peek16(self.pictures[i] + 2));
      self.lowest = std::min(self.lowest, self.heights[i]);
      self.tallest = std::max(self.tallest, self.heights[i]);
    }
    self.loaded = index;
  }
  const driver::colourtables& c = driverentries().colours;
  self.sky = c.materialcolour[skymaterial];
  self.ground = c.materialcolour[groundmaterial];
  self.band = c.materialcolour[bandmaterial];
  self.needle = c.logicalcolours[15 - 1];
}

// May be called again without effect, because loaded is -1 after the first call. The picture
// pointers are not cleared; loaded is what guards them when drawing.
void freescenery() {
  if (self.loaded >= 0) engine::memory::releasememory(self.file);
  self.file = {};
  self.loaded = -1;
}

bool sceneryloaded() { return self.loaded >= 0; }
uint16_t skycolour() { return self.sky; }
uint16_t groundcolour() { return self.ground; }
uint16_t bandcolour() { return self.band; }
uint16_t needlecolour() { return self.needle; }
int16_t lowestheight() { return self.lowest; }
pc::farptr picture(int index) { return self.pictures[index & 3]; }

void drawbackdropband(const screenrect& r, int16_t heading, int16_t y) {
  const bool coarse = coarsest();
  // Sky is filled down to the top of the lowest picture, and taller ones are drawn over it. With y
  // = 100, a lowest height of 30 and r.top = 20 that is 50 rows. Without pictures it goes down to
  // the horizon.
  int32_t sky = y - r.top - (coarse ? 0 : self.lowest);
  sky = std::min<int32_t>(sky, r.bottom - r.top);
  if (sky > 0) fill(r.left, r.right, r.top, wrap16(r.top + sky), self.sky);
  if (!coarse && self.loaded >= 0 && r.top < y && r.bottom >= y - self.tallest) {
    driverentries().setclip(r.left, r.right, r.top, r.bottom);
    // The panorama moves one column per heading unit and repeats after 1024. Heading 0 gives g =
    // 512 and h = 0, which puts picture 2 at the left edge and picture 3 at column 320. Picture 0
    // is placed twice, 1024 apart, to close the seam.
    const int16_t g = wrap16((heading + 512) & 1023);
    const int16_t h = wrap16(((heading + 512) & 1023) - 512);
    auto put = [&](int i, int32_t x) {
      driverentries().putshapeclipxy(self.pictures[i], wrap16(x), wrap16(y - self.heights[i]));
    };
    put(0, g - 1024);
    put(0, g);
    put(1, g - 704);
    put(2, h);
    put(3, h + 320);
  }
  // With the horizon above r all of r becomes ground; with it below r, fill finds nothing to do.
  fill(r.left, r.right, std::max(y, r.top), r.bottom, self.ground);
}

int16_t drawhorizon(int page, const screenrect& view, int16_t up, const fm::matrix3& rollpitch, int16_t roll,
                    int16_t heading, int16_t eyey) {
  dirtyrects::dirtylist().count = 0;
  driverentries().setclip(0, 320, view.top, view.bottom);
  if (roll != 0) return rolled(view, up, rollpitch, heading, eyey);
  fm::vector3 point;
  fm::rotatevector({0, wrap16(-eyey), wrap16(up * horizondistance)}, rollpitch, point);
  // The horizon is not in front of the eye, so there is no row to compute. With partial updates
  // the whole view is recorded as the band.
  if (point.z < 1) {
    fill(view, self.sky);
    if (!partial()) return 0;
    dirtyrects::workingslots()[horizonslot] = view;
    return 1;
  }
  // A horizon above the view is held at its top, which leaves only ground below.
  const int16_t y = std::max(fm::projectpoint(point).y, view.top);
  // Upside down, ground and sky change places and no pictures are drawn.
  if (up < 0) {
    fill(view.left, view.right, view.top, y, self.ground);
    fill(view.left, view.right, y, view.bottom, self.sky);
    return 1;
  }
  if (partial()) {
    // Stored first, because unchanged and repaintchanged both read this slot. With y = 100 and a
    // tallest picture of 40 it spans rows 60 to 100.
    dirtyrects::workingslots()[horizonslot] = {0, 320, wrap16(y - (coarsest() ? 1 : self.tallest)), y};
    if (!viewsettings::current().fullredraw) {
      repaintchanged(view, unchanged(page, heading) ? 0 : 3, heading, y, false);
      return 0;
    }
  }
  drawbackdropband(view, heading, y);
  return 0;
}

void rememberheading(int page, int16_t heading) {
  self.pageheading[page & 1] = heading;
  self.lastheading = heading;
}

}  // namespace race::horizon
