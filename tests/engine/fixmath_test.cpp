/*
 * Checks fixed-point maths in which 1024 units make a full turn and 16384 stands for 1.0. Where
 * they can, the tests work out the expected value another way, in long double or plain integers.
 * Lengths rest on the angle routine, and that on the arctangent table, so an error in the table
 * spreads through them. Setting the field of view stores the factors that projection and scaling
 * read later, so it must come first. Cases that overflow or divide by zero need the trap installed
 * by the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/fixmath.h"
#include "engine/random.h"
#include "platform/machine.h"

namespace fm = engine::fixmath;

namespace {

// Divide faults need the game's trap, which makes their quotient 0.
class Fixmath : public ::testing::Test {
 protected:
  void SetUp() override { engine::random::installdividetrap(); }
  void TearDown() override { engine::random::removedividetrap(); }
  pc::scopedmachine machine;
};

// The tables from their formulas, worked out independently in long double.
TEST(FixmathTables, SineAndAtanFollowTheirFormulas) {
  // The tables hold 257 entries because both ends count: index 256 is the quarter turn for the
  // sine and the ratio 1 for the arctangent.
  for (int i = 0; i <= 256; ++i) {
    const long double s = 16384.0L * std::sin(2 * std::numbers::pi_v<long double> * i / 1024);
    EXPECT_EQ(fm::sinetable()[i], std::llround(s)) << i;
    // An exact value too near a half could round either way, so the comparison above would depend
    // on the precision of the formula.
    EXPECT_GT(std::fabs(s - std::floor(s) - 0.5L), 1e-6L) << "tie at " << i;
    const long double t = std::atan(i / 256.0L) * 1024 / (2 * std::numbers::pi_v<long double>);
    EXPECT_EQ(fm::atantable()[i], std::llround(t)) << i;
  }
  // The exact value is about 16383.7, so the entry before the last already rounds to 1.0.
  EXPECT_EQ(fm::sinetable()[255], 16384);
  EXPECT_EQ(fm::sinetable()[256], 16384);
  EXPECT_EQ(fm::atantable()[256], 128);
}

// 300 lies 44 past the quarter turn, so its sine is table entry 212, 512 - 300, and its cosine is
// minus entry 44. Angles outside one turn wrap: 1280 acts as 256, and -256 as 768.
TEST_F(Fixmath, SineAndCosineByQuadrant) {
  struct { fm::angle a; int16_t sine, cosine; } cases[] = {
      {0, 0, 16384}, {256, 16384, 0}, {512, 0, -16384}, {768, -16384, 0},
      {1024 + 256, 16384, 0}, {-256, -16384, 0}, {128, 11585, 11585},
      {-1, -101, 16384}, {300, 15791, -4370},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fm::sine(c.a), c.sine) << c.a;
    EXPECT_EQ(fm::cosine(c.a), c.cosine) << c.a;
  }
}

// 8192, half a unit, is added to the product before the shift by 14. Since the shift floors, exact
// halves go up for negative products too.
TEST_F(Fixmath, FixmulRoundsAndShiftsArithmetically) {
  EXPECT_EQ(fm::fixmul(16384, 16384), 16384);
  EXPECT_EQ(fm::fixmul(-1, 8192), 0);      // (-8192 + 8192) >> 14
  EXPECT_EQ(fm::fixmul(-1, 8193), -1);    // (-8193 + 8192) >> 14 floors
  EXPECT_EQ(fm::fixmul(-3, 8192), -1);     // -16384 >> 14
  EXPECT_EQ(fm::fixmul(1, 8192), 1);       // 16384 >> 14
  EXPECT_EQ(fm::fixmul(-32768, 16384), -32768);
}

// The second argument lies along angle 0 and the first along 256. For 4, 3 the table is read with
// the smaller side over the larger, 3/4, which gives 105; the fold then makes it 256 - 105 = 151.
// For 3, -4 it is 512 - 105 = 407.
TEST_F(Fixmath, PolarangleFoldsEveryOctant) {
  struct { int16_t a, b; fm::angle expected; } cases[] = {
      {0, 0, 0}, {0, 7, 0}, {7, 0, 256}, {0, -5, 512}, {-5, 0, -256},
      {1, 1, 128}, {1, -1, 384}, {-1, 1, -128}, {-1, -1, -384},
      // 3/4: ratio 49152, index 192, atan -> 105
      {3, 4, 105}, {4, 3, 151}, {3, -4, 407}, {4, -3, 361},
      {-3, 4, -105}, {-4, 3, -151}, {-3, -4, -407}, {-4, -3, -361},
      // ratio 21845: 85 rest 85, index 85 (no rounding up)
      {1, 3, 52},
      // ratio 1/2 = 32768: index 128 exactly
      {1, 2, 76},
      {-32768, 32767, -128}, {-32768, -32768, -384},
  };
  for (const auto& c : cases) EXPECT_EQ(fm::polarangle(c.a, c.b), c.expected) << c.a << "," << c.b;
}

TEST_F(Fixmath, PolarangleRoundsTheRatioHalfUp) {
  // ratio 384: index 1, and its low byte 128 rounds up to 2
  EXPECT_EQ(fm::polarangle(3, 512), fm::atantable()[2]);
  EXPECT_EQ(fm::polarangle(1, 512), fm::atantable()[1]);  // ratio 128 -> index 0 + 1
  // 65536 / 513 is 127 after truncation, one short of the 128 that would raise the index.
  EXPECT_EQ(fm::polarangle(1, 513), fm::atantable()[0]);  // ratio 127 -> index 0
}

// The result is an unsigned word: 30000, 30000 gives 30000 * 16384 / 11585 = 42427, which is past
// the signed range.
TEST_F(Fixmath, Length2dDividesByTheTableCosine) {
  struct { int16_t a, b; uint16_t expected; } cases[] = {
      {3, 4, 5}, {0, 0, 0}, {-100, 0, 100}, {0, -100, 100}, {100, 100, 141},
      {-32768, 0, 32768}, {30000, 30000, 42427}, {1000, 1, 1000},
  };
  for (const auto& c : cases) EXPECT_EQ(fm::length2d(c.a, c.b), c.expected) << c.a << "," << c.b;
  // 12 * 16384 / cosine(polarangle) truncates: 5,12 -> angle 69 -> cos 14938
  EXPECT_EQ(fm::length2d(5, 12), 12 * 16384 / fm::cosine(fm::polarangle(5, 12)));
}

// The lengths as their definition gives them: a ratio rounded to 256ths, the
// octant fold, then a division by the table sine or cosine of the angle.
TEST_F(Fixmath, PolarangleAndLength2dFollowTheirDefinitionOverTheWholeRange) {
  // Works in int, because the magnitude of -32768 does not fit a signed word.
  auto magnitude = [](int v) { return static_cast<uint32_t>(std::abs(v)); };
  auto polar = [&](int a, int b) {
    const uint32_t ma = magnitude(a), mb = magnitude(b), lo = std::min(ma, mb), hi = std::max(ma, mb);
    // Two zero sides would divide by zero in the ratio, so angle 0 is returned first.
    if (hi == 0) return 0;
    // Equal sides are handled apart: their ratio is 65536, one more than a word holds. Otherwise
    // the ratio's high byte is the index, and a low byte of 128 or more adds one.
    const int t = ma == mb ? 128 : fm::atantable()[((lo << 16) / hi) / 256 + (((lo << 16) / hi) % 256 >= 128)];
    const bool steep = ma <= mb;
    if (a >= 0 && b >= 0) return steep ? t : 256 - t;
    if (a >= 0) return steep ? 512 - t : 256 + t;
    if (b >= 0) return steep ? -t : t - 256;
    return steep ? t - 512 : -t - 256;
  };
  // The extremes and the values around zero are listed by hand, since steps of 163 would miss most
  // of them. Together these make 412 values and 169744 pairs.
  std::vector<int> values{-32768, -32767, -32766, -1, 0, 1, 2, 32766, 32767};
  for (int v = -32768; v < 32768; v += 163) values.push_back(v);
  for (int a : values)
    for (int b : values) {
      const int t = polar(a, b);
      // Folds the angle into the first quarter. Up to 128 the second side is the larger and goes
      // with the cosine, above that the first with the sine. The divisor is therefore at least
      // 11585 and cannot be zero.
      const int folded = std::abs(t) >= 256 ? 512 - std::abs(t) : std::abs(t);
      const uint32_t side = folded <= 128 ? magnitude(b) : magnitude(a);
      const auto divisor = static_cast<uint32_t>(folded <= 128 ? fm::cosine(static_cast<int16_t>(folded))
                                                               : fm::sine(static_cast<int16_t>(folded)));
      const auto x = static_cast<int16_t>(a), y = static_cast<int16_t>(b);
      ASSERT_EQ(fm::polarangle(x, y), t) << a << "," << b;
      ASSERT_EQ(fm::length2d(x, y), side * 16384 / divisor) << a << "," << b;
    }
}

TEST_F(Fixmath, Length3dChainsTwoLengths) {
  // The first two parts give 5, and that length is then combined with 12.
  EXPECT_EQ(fm::length3d({3, 4, 12}), fm::length2d(5, 12));
  EXPECT_EQ(fm::length3d({0, 0, -9}), 9);
}

TEST_F(Fixmath, RotationsBuildTheirRows) {
  fm::matrix3 m;
  // At an eighth of a turn sine and cosine are equal, so this shows the signs but not a swap of
  // the two. The quarter turns below would reveal a swap.
  fm::rotationx(m, 128);
  EXPECT_EQ(m.m[0], 16384);
  EXPECT_EQ(m.m[4], 11585);
  EXPECT_EQ(m.m[5], 11585);
  EXPECT_EQ(m.m[7], -11585);
  fm::rotationy(m, 256);
  const fm::matrix3 y{{0, 0, -16384, 0, 16384, 0, 16384, 0, 0}};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m.m[i], y.m[i]) << i;
  fm::rotationz(m, 256);
  const fm::matrix3 z{{0, 16384, 0, -16384, 0, 0, 0, 0, 16384}};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m.m[i], z.m[i]) << i;
}

TEST_F(Fixmath, RotatevectorShiftsEachProductBeforeTheSum) {
  // Row vector times matrix: out.x = m0 x + m3 y + m6 z.
  const fm::matrix3 m{{1, 2, 3, 4, 5, 6, 7, 8, 9}};
  fm::vector3 out;
  fm::rotatevector({16384, -16384, 8192}, m, out);
  EXPECT_EQ(out.x, 1 - 4 + 3);   // 7 * 8192 >> 14 = 3
  EXPECT_EQ(out.y, 2 - 5 + 4);
  EXPECT_EQ(out.z, 3 - 6 + 4);   // 9 * 8192 >> 14 = 4 (4.5 truncated)
  // -1 * 1 >> 14 is -1 (arithmetic), per product
  fm::rotatevector({-1, -1, -1}, fm::matrix3{{1, 1, 1, 1, 1, 1, 1, 1, 1}}, out);
  // Shifting the sum instead would give -3 >> 14 = -1, so this fixes the order of shift and
  // addition.
  EXPECT_EQ(out.x, -3);
  fm::matrix3 r;
  fm::rotationz(r, 256);
  fm::rotatevector({100, 200, 300}, r, out);
  EXPECT_EQ(out.x, -200);
  EXPECT_EQ(out.y, 100);
  EXPECT_EQ(out.z, 300);
}

TEST_F(Fixmath, MultiplyAndTranspose) {
  fm::matrix3 a, b, ab, back;
  fm::rotationy(a, 100);
  fm::rotationy(b, 156);
  fm::multiplymatrix(a, b, ab);
  fm::matrix3 quarter;
  fm::rotationy(quarter, 256);
  // 100 and 156 add up to a quarter turn, but the entries are rounded and each product is shifted,
  // hence the tolerance of 2.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(ab.m[i], quarter.m[i], 2) << i;
  const fm::matrix3 m{{1, 2, 3, 4, 5, 6, 7, 8, 9}};
  fm::transposematrix(m, back);
  const fm::matrix3 t{{1, 4, 7, 2, 5, 8, 3, 6, 9}};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(back.m[i], t.m[i]);
  // Input and output are the same matrix here, so an entry must not be overwritten before its
  // partner has been read.
  fm::transposematrix(back, back);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(back.m[i], m.m[i]);
  // Entries: sum of products each shifted: 16384*16384 >> 14 == 16384.
  const fm::matrix3 id{{16384, 0, 0, 0, 16384, 0, 0, 0, 16384}};
  fm::multiplymatrix(m, id, ab);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(ab.m[i], m.m[i]);
}

// The products of three turns formed without their terms by 0 and by one
// give what forming the turns and multiplying them gives, to the last bit;
// so do a turn about the vertical alone and a turn by a transpose not formed.
TEST_F(Fixmath, TurnProductsEqualTheirMatrixProducts) {
  auto same = [](const fm::matrix3& a, const fm::matrix3& b) { return std::equal(a.m, a.m + 9, b.m); };
  // The values crowd around the quarter turns, where signs and table ends change, and some lie
  // outside one turn. 18 of them give 5832 triples.
  const fm::angle angles[] = {0, 1, -1, 37, 128, 255, 256, 257, 300, 511, 512, 700, 767, 768, 1000, 1023, 1024, -600};
  for (fm::angle a : angles)
    for (fm::angle b : angles)
      for (fm::angle c : angles) {
        SCOPED_TRACE(testing::Message() << a << " " << b << " " << c);
        fm::matrix3 z, x, y, zx, yx, product, shortcut;
        fm::rotationz(z, a), fm::rotationx(x, b), fm::rotationy(y, c);
        fm::multiplymatrix(z, x, zx);
        fm::multiplymatrix(zx, y, product);
        // The arguments follow the order of the turns, z, x, y here and y, x, z below. Vectors are
        // rows, so the leftmost matrix acts first.
        fm::rotationzxy(a, b, c, shortcut);
        ASSERT_TRUE(same(shortcut, product));
        fm::multiplymatrix(y, x, yx);
        fm::multiplymatrix(yx, z, product);
        fm::rotationyxz(c, b, a, shortcut);
        ASSERT_TRUE(same(shortcut, product));
        // The products may exceed a word and wrap: 97 * 1024 = 99328 becomes -31744. This also
        // brings large components into the comparison.
        const fm::vector3 v{static_cast<int16_t>(97 * a), static_cast<int16_t>(-31 * b), static_cast<int16_t>(53 * c)};
        fm::vector3 turned, direct;
        fm::rotatevector(v, y, turned);
        fm::rotatey(v, c, direct);
        ASSERT_TRUE(turned.x == direct.x && turned.y == direct.y && turned.z == direct.z);
        fm::matrix3 inverse;
        fm::transposematrix(shortcut, inverse);
        fm::rotatevector(v, inverse, turned);
        fm::rotatetransposed(v, shortcut, direct);
        ASSERT_TRUE(turned.x == direct.x && turned.y == direct.y && turned.z == direct.z);
      }
}

TEST_F(Fixmath, FieldOfViewAndProjection) {
  fm::setfieldofview(60, 0, 320, 200);
  const fm::projection v = fm::currentprojection();
  // 60 degrees: 60 * 2048 / 360 = 341, / 2 = 170
  EXPECT_EQ(v.horizontal, 170);
  EXPECT_EQ(v.halfwidth, 160);
  EXPECT_EQ(v.centrex, 160);
  EXPECT_EQ(v.centrey, 100);
  // With angle 170 this comes to 93. The vertical factor follows from it by shifts: 93 - 11 - 5 =
  // 77.
  EXPECT_EQ(v.kx, static_cast<uint16_t>(fm::cosine(170) * 160u / fm::sine(170)));
  EXPECT_EQ(v.ky, v.kx - (v.kx >> 3) - (v.kx >> 4));
  EXPECT_EQ(v.vertical, fm::polarangle(static_cast<int16_t>(v.ky), 100));

  // A depth of zero or less gives the behind-camera mark in both coordinates. A coordinate that
  // does not fit is set to 32000 with the sign of its side, each axis by itself. Screen y runs
  // downwards, so a large positive y ends at -32000.
  struct { fm::vector3 p; int16_t x, y; } cases[] = {
      {{0, 0, 0}, fm::behindcamera, fm::behindcamera},
      {{5, 5, -3}, fm::behindcamera, fm::behindcamera},
      {{0, 0, 100}, 160, 100},
      {{30000, 0, 1}, 32000, 100},
      {{-30000, 0, 1}, -32000, 100},
      {{0, 30000, 1}, 160, -32000},
      {{0, -30000, 1}, 160, 32000},
      // kx 93, ky 77: 351 * 93 = 32643 and 425 * 77 = 32725 fit the quotient
      // but overflow the sum with the centre; the other sides still fit.
      {{351, 425, 1}, 32000, -32625},
      {{-351, -425, 1}, -32483, 32000},
      {{100, 100, 1000}, static_cast<int16_t>(160 + 100u * v.kx / 1000), static_cast<int16_t>(100 - 100u * v.ky / 1000)},
      {{-100, -100, 1000}, static_cast<int16_t>(160 - 100u * v.kx / 1000), static_cast<int16_t>(100 + 100u * v.ky / 1000)},
  };
  for (const auto& c : cases) {
    const fm::screenpoint s = fm::projectpoint(c.p);
    EXPECT_EQ(s.x, c.x) << c.p.x << "," << c.p.y << "," << c.p.z;
    EXPECT_EQ(s.y, c.y) << c.p.x << "," << c.p.y << "," << c.p.z;
  }
  // 93 * 100 / 1000 truncates to 9.
  EXPECT_EQ(fm::scalex(100, 1000), static_cast<uint16_t>(v.kx * 100u / 1000));
  EXPECT_EQ(fm::scalex(100, 0), 0);  // divide fault: quotient 0
}

TEST_F(Fixmath, FieldOfViewWithAVerticalAngle) {
  fm::setfieldofview(90, 90, 320, 200);
  const fm::projection v = fm::currentprojection();
  // 90 degrees become 512 and, halved, 256. The cosine there is 0, and so are both factors.
  EXPECT_EQ(v.horizontal, 256);
  EXPECT_EQ(v.vertical, 256);
  EXPECT_EQ(v.kx, 0);
  EXPECT_EQ(v.ky, 0);
  fm::setfieldofview(0, 0, 320, 200);  // sine 0: the division faults, factor 0
  EXPECT_EQ(fm::currentprojection().kx, 0);
}

TEST_F(Fixmath, PointatzInterpolatesAndTruncates) {
  fm::vector3 out;
  // Depth 150 lies halfway between 100 and 200, so x is 0 + 100 * 50 / 100 = 50.
  fm::pointatz({100, 50, 200}, {0, 0, 100}, out, 150);
  EXPECT_EQ(out.x, 50);
  EXPECT_EQ(out.y, 25);
  EXPECT_EQ(out.z, 150);
  fm::pointatz({-7, 7, 3}, {0, 0, 0}, out, 1);  // -7/3 truncates toward zero
  EXPECT_EQ(out.x, -2);
  EXPECT_EQ(out.y, 2);
  // Depth difference past a signed word: both halved as unsigned words.
  fm::pointatz({1000, 0, 30000}, {0, 0, -30000}, out, 0);
  // The difference of 60000 exceeds a signed word. Halving both parts keeps their ratio: 1000 *
  // 15000 / 30000 = 500.
  EXPECT_EQ(out.x, 1000 * (30000 / 2) / (60000 / 2));
  fm::pointatz({5, 5, 10}, {1, 1, 10}, out, 10);  // zero depth difference faults: quotient 0
  // With a quotient of 0 only the second point's own coordinate is left.
  EXPECT_EQ(out.x, 1);
  EXPECT_EQ(out.y, 1);
  fm::pointatz({20000, 3, 1}, {0, 0, 0}, out, 10);  // 200000 does not fit a word: quotient 0
  EXPECT_EQ(out.x, 0);
  // Each axis divides by itself, so y still gets 3 * 10 / 1 although x has faulted.
  EXPECT_EQ(out.y, 30);
}

TEST_F(Fixmath, SortbykeyLargestFirstCarryingValues) {
  int16_t keys[] = {3, 9, 1};
  int16_t values[] = {0, 1, 2};
  fm::sortbykey(3, keys, values);
  EXPECT_EQ(keys[0], 9); EXPECT_EQ(keys[1], 3); EXPECT_EQ(keys[2], 1);
  EXPECT_EQ(values[0], 1); EXPECT_EQ(values[1], 0); EXPECT_EQ(values[2], 2);
  int16_t many[] = {-5, 7, 0, 7, -32768, 32767, 2, 1};
  int16_t tags[] = {0, 1, 2, 3, 4, 5, 6, 7};
  fm::sortbykey(8, many, tags);
  for (int i = 1; i < 8; ++i) EXPECT_GE(many[i - 1], many[i]);
  const int16_t sorted[] = {32767, 7, 7, 2, 1, 0, -5, -32768};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(many[i], sorted[i]);
  // The key 7 occurs twice and its tags may come in either order, so only the tags of the single
  // largest and smallest keys are checked.
  EXPECT_EQ(tags[0], 5);
  EXPECT_EQ(tags[7], 4);
}

}  // namespace
