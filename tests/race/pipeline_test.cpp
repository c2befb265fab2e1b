// The 3D pipeline: the matrix builder, the camera's heading, the bounding
// test, near-plane clipping, the list's order and its 400-entry limit, paint
// sets, followers, face masks and the drawing of each kind of primitive.
#include "race/pipeline.h"

#include "tests/race/screenfixture.h"
#include "tests/support/shape3ditem.h"

namespace {

namespace fm = engine::fixmath;
namespace pl = race::pipeline;
using testsupport::shapeitem;
using testsupport::shapeprimitive;

class Pipeline : public racetest::Screen {
 protected:
  // A camera at the origin looking along +z over the whole screen.
  Pipeline() { pl::setcamera(0, 0, 0, race::dirtyrects::fullscreen, false); }

  pl::drawobject at(const engine::shapes3d::shape3drecord& r, int16_t x, int16_t y, int16_t z, uint8_t flags = 0) {
    pl::drawobject o{};
    o.x = x, o.y = y, o.z = z;
    o.shape = &r;
    o.radius = 100;
    o.flags = flags;
    return o;
  }
  static std::vector<pl::queuedrecord> listed() {
    std::vector<pl::queuedrecord> r(pl::maxentries);
    r.resize(static_cast<size_t>(pl::listedrecords(r.data(), pl::maxentries)));
    return r;
  }
};

// A square facing the camera (clockwise seen from the front), 40 across.
shapeitem square(uint8_t material = 20, int16_t z = 0) {
  return {{{-20, 20, z}, {20, 20, z}, {20, -20, z}, {-20, -20, z}}, {{4, {0, 1, 2, 3}, {material}}}};
}

fm::matrix3 product(std::initializer_list<fm::matrix3> factors) {
  fm::matrix3 m{{fm::one, 0, 0, 0, fm::one, 0, 0, 0, fm::one}};
  for (const fm::matrix3& f : factors) {
    fm::matrix3 p;
    fm::multiplymatrix(m, f, p);
    m = p;
  }
  return m;
}

TEST_F(Pipeline, MatricesMultiplyTheTurnsInTheirOrder) {
  struct turn {
    int16_t a1, a2, a3;
  };
  for (turn t : {turn{0, 0, 0}, turn{100, 0, 0}, turn{0, 0, 256}, turn{0, 0, 300}, turn{10, -20, 512}, turn{1024, 50, -300},
                 turn{7, 9, 1000}}) {
    fm::matrix3 z, x, y;
    fm::rotationz(z, t.a1), fm::rotationx(x, t.a2), fm::rotationy(y, t.a3);
    const fm::matrix3 zxy = product({z, x, y}), yxz = product({y, x, z});
    const fm::matrix3 order0 = pl::makematrix(t.a1, t.a2, t.a3, 0);
    EXPECT_EQ(std::vector<int16_t>(order0.m, order0.m + 9), std::vector<int16_t>(zxy.m, zxy.m + 9));
    const fm::matrix3 order1 = pl::makematrix(t.a1, t.a2, t.a3, 1);
    EXPECT_EQ(std::vector<int16_t>(order1.m, order1.m + 9), std::vector<int16_t>(yxz.m, yxz.m + 9));
  }
}

TEST_F(Pipeline, TheCameraReportsItsHeading) {
  struct view {
    int16_t yaw, heading;
  };
  // The camera turns the world by its yaw: looking along heading h takes yaw -h.
  for (view v : {view{0, 0}, view{-256, 256}, view{256, 768}, view{512, 512}, view{-100, 100}}) {
    EXPECT_EQ(pl::setcamera(0, 0, v.yaw, race::dirtyrects::fullscreen, false), v.heading) << v.yaw;
    EXPECT_EQ(pl::setcamera(0, 40, v.yaw, race::dirtyrects::fullscreen, false), v.heading) << "pitched " << v.yaw;
  }
}

TEST_F(Pipeline, AnObjectOutOfViewQueuesNothing) {
  shapeitem s = square();
  const auto r = testsupport::parsed(s);
  EXPECT_EQ(pl::addshape(at(r, -2000, 0, 500)), pl::invisible);  // left of the view
  EXPECT_EQ(pl::addshape(at(r, 0, 0, -500)), pl::invisible);     // behind the camera
  EXPECT_EQ(pl::polylist().entries, 0);
  EXPECT_EQ(pl::addshape(at(r, 0, 0, 500)), pl::queued);
  EXPECT_EQ(pl::polylist().entries, 1);
}

// A polygon crossing the near plane keeps its corners in front and gains the
// two points where its edges cross the plane; with all corners behind it is
// dropped.
TEST_F(Pipeline, TheNearPlaneCutsPolygons) {
  struct cut {
    const char* what;
    std::vector<fm::vector3> corners;
    int points;  // -1: dropped
  };
  const cut cases[] = {
      {"a triangle with one corner behind", {{-50, 20, 100}, {50, 20, 100}, {0, -20, -40}}, 4},
      {"a triangle with two corners behind", {{-50, 20, -40}, {50, 20, -40}, {0, -20, 100}}, 3},
      {"a square with two corners behind", {{-50, 20, 100}, {50, 20, 100}, {50, -20, -40}, {-50, -20, -40}}, 4},
      {"a square wholly in front", {{-50, 20, 100}, {50, 20, 100}, {50, -20, 100}, {-50, -20, 100}}, 4},
      {"a square wholly behind", {{-50, 20, 5}, {50, 20, 5}, {50, -20, -40}, {-50, -20, -40}}, -1},
      // From a file: ten corners, every other one behind, crossing the plane
      // ten times: five corners and ten crossings.
      {"a zigzag of ten corners",
       {{0, 60, 100}, {35, 49, -40}, {57, 19, 100}, {57, -19, -40}, {35, -49, 100},
        {0, -60, -40}, {-35, -49, 100}, {-57, -19, -40}, {-57, 19, 100}, {-35, 49, -40}},
       15},
  };
  for (const cut& c : cases) {
    pl::setcamera(0, 0, 0, race::dirtyrects::fullscreen, false);
    shapeitem s{c.corners, {{static_cast<uint8_t>(c.corners.size()), {}, {20}, engine::shapes3d::bothsides}}};
    for (size_t i = 0; i < c.corners.size(); ++i) s.primitives[0].indices.push_back(static_cast<uint8_t>(i));
    const auto r = testsupport::parsed(s);
    pl::drawobject o = at(r, 0, 0, 0, pl::cameraspace);
    o.radius = 2000;  // near the camera: the bounding test lets it through
    pl::addshape(o);
    const auto q = listed();
    if (c.points < 0) {
      EXPECT_TRUE(q.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(q.size(), 1u) << c.what;
    EXPECT_EQ(q[0].points, c.points) << c.what;
    // The depth counts every corner, also those behind.
    int32_t sum = 0;
    for (const auto& v : c.corners) sum += v.z;
    EXPECT_EQ(q[0].depth, sum / static_cast<int32_t>(c.corners.size())) << c.what;
  }
}

TEST_F(Pipeline, TheFourHundredthPrimitiveIsTheLast) {
  const auto r = testsupport::parsed(square());
  for (int i = 0; i < pl::maxentries - 1; ++i) ASSERT_EQ(pl::addshape(at(r, 0, 0, 500)), pl::queued) << i;
  EXPECT_EQ(pl::addshape(at(r, 0, 0, 500)), pl::listfull);
  EXPECT_TRUE(pl::polylist().full);
  EXPECT_EQ(pl::addshape(at(r, 0, 0, 500)), pl::listfull);
  EXPECT_EQ(pl::polylist().entries, pl::maxentries);
  pl::drawpolylist();
  EXPECT_GT(count(pixel(160, 100)), 0);
  EXPECT_EQ(pl::polylist().entries, 0);
  EXPECT_FALSE(pl::polylist().full);
}

TEST_F(Pipeline, APaintSetBeyondTheShapesCountIsSetZero) {
  shapeitem s = square();
  s.paintsets = 2;
  s.primitives[0].materials = {30, 31};
  const auto r = testsupport::parsed(s);
  for (auto [set, material] : {std::pair{0, 30}, {1, 31}, {2, 30}, {5, 30}}) {
    pl::setcamera(0, 0, 0, race::dirtyrects::fullscreen, false);
    pl::drawobject o = at(r, 0, 0, 500);
    o.paintset = static_cast<uint8_t>(set);
    pl::addshape(o);
    EXPECT_EQ(listed().at(0).material, material) << "paint set " << set;
  }
}

TEST_F(Pipeline, TheSignalMaterialStandsFor45) {
  const auto r = testsupport::parsed(square(pl::signalmaterial));
  pl::setsignal(47);
  pl::addshape(at(r, 0, 0, 500));
  pl::setsignal(pl::signalmaterial);
  pl::addshape(at(r, 0, 0, 400));
  const auto q = listed();
  EXPECT_EQ(q.at(0).material, 47);
  EXPECT_EQ(q.at(1).material, pl::signalmaterial);
}

// Two squares one behind the other in one shape: sorted far first, or in
// file order with flag 1.
TEST_F(Pipeline, PrimitivesAreSortedFarFirstUnlessKeptInOrder) {
  shapeitem s{{{-20, 20, 0}, {20, 20, 0}, {20, -20, 0}, {-20, -20, 0}, {-20, 20, 50}, {20, 20, 50}, {20, -20, 50}, {-20, -20, 50}},
              {{4, {0, 1, 2, 3}, {20}}, {4, {4, 5, 6, 7}, {21}}}};
  const auto r = testsupport::parsed(s);
  pl::addshape(at(r, 0, 0, 500));
  auto q = listed();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].material, 21);  // the far one first
  EXPECT_GT(q[0].depth, q[1].depth);
  pl::setcamera(0, 0, 0, race::dirtyrects::fullscreen, false);
  pl::addshape(at(r, 0, 0, 500, pl::keeporder));
  q = listed();
  EXPECT_EQ(q[0].material, 20);
  // A later object comes after every entry of an earlier one, however far.
  pl::addshape(at(r, 0, 0, 3000));
  q = listed();
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[2].material, 21);
}

TEST_F(Pipeline, FollowersGoWithThePrimitiveBeforeThem) {
  // A square facing away (not drawn) with a follower, then a facing one with
  // a follower: only the second pair is queued, the follower right after.
  shapeitem s{{{-20, 20, 0}, {20, 20, 0}, {20, -20, 0}, {-20, -20, 0}},
              {{4, {3, 2, 1, 0}, {20}},
               {4, {0, 1, 2, 3}, {21}, engine::shapes3d::follower},
               {4, {0, 1, 2, 3}, {22}},
               {4, {0, 1, 2, 3}, {23}, engine::shapes3d::follower}}};
  const auto r = testsupport::parsed(s);
  pl::addshape(at(r, 0, 0, 500));
  const auto q = listed();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].material, 22);
  EXPECT_EQ(q[1].material, 23);
}

TEST_F(Pipeline, FaceMasksCullAndTheBackFaceTestDecides) {
  struct masked {
    const char* what;
    bool facingaway;
    uint32_t maska, maskb;
    uint8_t flags;
    bool shown;
  };
  // The camera looks along +z: view sector 11 (h = 768), bit 31 - 11.
  const uint32_t sector = 1u << (31 - 11);
  const masked cases[] = {
      {"facing, every sector", false, 0xFFFFFFFFu, 0, 0, true},
      {"facing, not from this sector", false, ~sector, 0, 0, false},
      {"facing away", true, 0xFFFFFFFFu, 0, 0, false},
      {"facing away, mask B skips the test", true, 0xFFFFFFFFu, sector, 0, true},
      {"facing away, both sides", true, 0xFFFFFFFFu, 0, engine::shapes3d::bothsides, true},
  };
  for (const masked& c : cases) {
    pl::setcamera(0, 0, 0, race::dirtyrects::fullscreen, false);
    shapeitem s = square();
    if (c.facingaway) s.primitives[0].indices = {3, 2, 1, 0};
    s.primitives[0].maska = c.maska, s.primitives[0].maskb = c.maskb, s.primitives[0].flags = c.flags;
    const auto r = testsupport::parsed(s);
    pl::drawobject o = at(r, 0, 0, 3000);
    o.radius = 10;
    pl::addshape(o);
    EXPECT_EQ(listed().size(), c.shown ? 1u : 0u) << c.what;
  }
}

TEST_F(Pipeline, AGrowingObjectRecordsWhatItCovers) {
  const auto r = testsupport::parsed(square());
  race::dirtyrects::screenrect rect = race::dirtyrects::emptyrect;
  pl::drawobject o = at(r, 0, 0, 500, pl::growrect);
  o.rect = &rect;
  pl::addshape(o);
  pl::drawpolylist();
  int left = 320, right = 0, top = 200, bottom = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (pixel(x, y) == driver::current->colours.materialcolour[20]) {
        left = std::min(left, x), right = std::max(right, x + 1), top = std::min(top, y), bottom = std::max(bottom, y + 1);
      }
  EXPECT_EQ(rect.left, left);
  EXPECT_EQ(rect.right, right);
  EXPECT_EQ(rect.top, top);
  EXPECT_EQ(rect.bottom, bottom);
}

TEST_F(Pipeline, EveryKindIsDrawnInItsMaterialsColours) {
  const uint16_t* colour = driver::current->colours.materialcolour;
  shapeitem s{{{-60, 30, 0}, {-20, 30, 0}, {-20, -10, 0}, {40, 0, 0}, {52, 0, 0}, {0, -40, 0}, {30, -40, 0},
               {-50, -40, 0}, {-80, 30, 20}, {-80, 20, 20}, {-80, 30, 10}, {-70, 30, 20}, {-70, 20, 20}, {-70, 30, 10}},
              {{3, {0, 1, 2}, {20}},
               {11, {3, 4}, {30}},
               {2, {5, 6}, {15}},
               {1, {7}, {14}},
               {12, {8, 9, 10, 11, 12, 13}, {118}}}};
  const auto r = testsupport::parsed(s);
  pl::addshape(at(r, 0, 0, 300, pl::keeporder));
  pl::drawpolylist();
  EXPECT_GT(count(static_cast<uint8_t>(colour[20])), 50) << "polygon";
  EXPECT_GT(count(static_cast<uint8_t>(colour[30])), 20) << "sphere";
  EXPECT_GT(count(static_cast<uint8_t>(colour[15])), 10) << "line";
  EXPECT_GE(count(static_cast<uint8_t>(colour[14])), 1) << "point";
  EXPECT_GT(count(static_cast<uint8_t>(colour[119])), 0) << "the wheel's rim";
}

}  // namespace
