// Dirty rectangles: the rectangle operations, the merging of a rectangle
// into a list of non-overlapping ones (with its bands, joins and the byte
// rounding of wide-pixel adapters), gathering slots and the copy to the
// screen.
#include "engine/performance.h"
#include "race/dirtyrects.h"

#include "race/viewsettings.h"
#include "tests/race/screenfixture.h"

namespace {

namespace dr = race::dirtyrects;
using dr::screenrect;

class Dirty : public racetest::Screen {};

std::vector<screenrect> merged(std::initializer_list<screenrect> rects) {
  dr::rectlist list;
  for (const screenrect& r : rects) dr::addrect(list, r);
  return {list.rects, list.rects + list.count};
}

TEST_F(Dirty, RectanglesMergeIntoBandsThatNeverOverlap) {
  struct merge {
    const char* what;
    std::initializer_list<screenrect> added;
    std::vector<screenrect> list;
  };
  const merge cases[] = {
      {"inside a listed one", {{0, 100, 0, 100}, {10, 20, 10, 20}}, {{0, 100, 0, 100}}},
      {"around a listed one", {{10, 20, 10, 20}, {0, 100, 0, 100}}, {{0, 100, 0, 100}}},
      {"overlapping: three bands",
       {{20, 60, 5, 15}, {0, 40, 0, 10}},
       {{0, 40, 0, 5}, {0, 60, 5, 10}, {20, 60, 10, 15}}},
      {"side by side: joined", {{0, 8, 0, 10}, {8, 16, 0, 10}}, {{0, 16, 0, 10}}},
      {"one above the other: joined", {{0, 8, 0, 10}, {0, 8, 10, 20}}, {{0, 8, 0, 20}}},
      {"apart", {{0, 8, 0, 10}, {20, 28, 0, 10}}, {{0, 8, 0, 10}, {20, 28, 0, 10}}},
  };
  for (const merge& c : cases) EXPECT_EQ(merged(c.added), c.list) << c.what;
}

TEST_F(Dirty, AFullListBecomesOneRectangleAroundEverything) {
  dr::rectlist list;
  for (int i = 0; i < dr::maxrects; ++i) dr::addrect(list, {static_cast<int16_t>(7 * i), static_cast<int16_t>(7 * i + 3), 0, 1});
  ASSERT_EQ(list.count, dr::maxrects);
  dr::addrect(list, {0, 2, 50, 60});
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(list.rects[0], (screenrect{0, 7 * 44 + 3, 0, 60}));
}

TEST_F(Dirty, RightEdgesRoundUpToTheAdaptersByte) {
  // The MCGA build's table with the constants of an adapter of eight pixels
  // a byte.
  driver::entries wide = *driver::current;
  wide.startup.pixelsperbyte = 8;
  wide.startup.xalignmask = 0xFFF8;
  const driver::entries* mcga = driver::current;
  driver::current = &wide;
  EXPECT_EQ(merged({{0, 13, 0, 10}}), (std::vector<screenrect>{{0, 16, 0, 10}}));
  screenrect u;
  dr::unionrect({0, 3, 0, 1}, {4, 9, 5, 6}, u);
  EXPECT_EQ(u, (screenrect{0, 16, 0, 6}));
  driver::current = mcga;
}

TEST_F(Dirty, RectangleOperations) {
  screenrect r{10, 20, 10, 20};
  EXPECT_EQ(dr::intersectrect(r, {0, 15, 0, 15}), 0);
  EXPECT_EQ(r, (screenrect{10, 15, 10, 15}));
  screenrect apart{10, 20, 10, 20};
  EXPECT_EQ(dr::intersectrect(apart, {20, 30, 0, 30}), 1);
  EXPECT_EQ(apart, (screenrect{10, 20, 10, 20}));
  screenrect grown = dr::emptyrect;
  dr::extendrect(5, 7, grown);
  dr::extendrect(2, 9, grown);
  EXPECT_EQ(grown, (screenrect{2, 6, 7, 10}));
}

TEST_F(Dirty, SlotsAreGatheredByTheirFlagsAndSortedFromTheTop) {
  screenrect a[dr::slotcount], b[dr::slotcount];
  std::fill(a, a + dr::slotcount, dr::emptyrect);
  std::fill(b, b + dr::slotcount, dr::emptyrect);
  a[0] = {0, 10, 50, 60}, b[0] = {100, 110, 50, 60};
  a[1] = {0, 10, 0, 10}, b[1] = {0, 10, 20, 30};
  a[2] = {200, 210, 5, 15};
  uint8_t flags[dr::slotcount] = {1, 3, 2};
  dr::rectlist list;
  dr::gatherrects(dr::slotcount, flags, a, b, {0, 320, 0, 200}, list);
  dr::sortrects(list);
  std::vector<screenrect> sorted;
  for (int i = 0; i < list.count; ++i) sorted.push_back(list.rects[list.order[i]]);
  // Slot 0 from set A only, slot 1 the union, slot 2 from set B (empty).
  EXPECT_EQ(sorted, (std::vector<screenrect>{{0, 10, 0, 30}, {0, 10, 50, 60}}));
}

// With nothing changed the view is copied once, whole; with a changed slot
// only its rectangle reaches the screen.
TEST_F(Dirty, TheViewIsCopiedWholeOrWhereItChanged) {
  race::viewsettings::settings& s = race::viewsettings::current();
  engine::performance::settings().partialupdate = 1;
  s.fullredraw = 0;
  const pc::farptr page = driver::current->windowdef(320, 200, 15);
  dr::setoffscreenpage(page);
  dr::resetdirtyrects();
  std::fill(dr::thisframe(), dr::thisframe() + dr::slotcount, dr::emptyrect);
  std::fill(dr::previousframe(), dr::previousframe() + dr::slotcount, dr::emptyrect);
  driver::current->setwindow(page);
  driver::current->clearwindow(9);
  dr::showview({0, 320, 0, 150});
  driver::current->drawvisible();
  EXPECT_EQ(count(9), 320 * 150);

  driver::current->setwindow(page);
  driver::current->clearwindow(11);
  dr::thisframe()[dr::playerslot] = {10, 20, 30, 40};
  dr::showview({0, 320, 0, 150});
  driver::current->drawvisible();
  EXPECT_EQ(count(11), 100);
  // The frame became the previous one.
  EXPECT_EQ(dr::previousframe()[dr::playerslot], (screenrect{10, 20, 30, 40}));
  s = {};
}

}  // namespace
