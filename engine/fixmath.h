// The game's integer arithmetic: angles in 1024ths of a turn, sines from one
// quarter-wave table, the fixed14 product, lengths without square roots, the
// polar angle of a vector, 3x3 rotations, the perspective projection and the
// painter's depth sort. Everything here is bit-exact: replays depend on it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine::fixmath {

using angle = int16_t;    // 1024 units a full turn, 256 = 90 degrees
using fixed14 = int16_t;  // 16384 = 1.0

constexpr fixed14 one = 16384;

struct vector3 {
  int16_t x, y, z;
};
static_assert(sizeof(vector3) == 6);

// Nine fixed14 words, row by row; vectors are multiplied as row vectors.
struct matrix3 {
  fixed14 m[9];
};
static_assert(sizeof(matrix3) == 18);

struct screenpoint {
  int16_t x, y;
};

// A point behind the camera projects to this mark in both coordinates.
constexpr int16_t behindcamera = static_cast<int16_t>(0x8000);
constexpr int16_t offscreen = 32000;

// Quarter wave: entry i = round(16384 sin(2 pi i / 1024)), i = 0..256.
const std::array<int16_t, 257>& sinetable();
// Entry i = round(atan(i / 256) * 1024 / (2 pi)), i = 0..256.
const std::array<uint8_t, 257>& atantable();

namespace detail {
// Sines of the whole turn, unfolded from the quarter-wave table as the
// program starts; inline lookups, as the race takes dozens a tick.
extern std::array<int16_t, 1024> wave;
}  // namespace detail
inline fixed14 sine(angle a) { return detail::wave[static_cast<size_t>(a & 1023)]; }
inline fixed14 cosine(angle a) { return sine(static_cast<angle>(a + 256)); }
// The rounded fixed14 product.
inline int16_t fixmul(int16_t a, int16_t b) { return static_cast<int16_t>((static_cast<int32_t>(a) * b + 8192) >> 14); }

// Direction of (a, b) from the +b axis towards +a, -512 to +512.
angle polarangle(int16_t a, int16_t b);
uint16_t length2d(int16_t a, int16_t b);
uint16_t length3d(const vector3& v);

// A value as a 16-bit register holds it: the sums of angles and coordinates
// wrap.
constexpr int16_t wrap16(int32_t v) { return static_cast<int16_t>(v); }

// The matrix products' term: a fixed14 factor times a value, shifted back
// arithmetically (truncating, unlike fixmul).
constexpr int16_t scaled(fixed14 a, int16_t b) { return static_cast<int16_t>((static_cast<int32_t>(a) * b) >> 14); }

// out = v * m; out must not be v. Inline: the race turns dozens of vectors a
// tick. Each sum wraps to 16 bits.
inline void rotatevector(const vector3& v, const matrix3& m, vector3& out) {
  const fixed14* e = m.m;
  out.x = static_cast<int16_t>(scaled(e[0], v.x) + scaled(e[3], v.y) + scaled(e[6], v.z));
  out.y = static_cast<int16_t>(scaled(e[1], v.x) + scaled(e[4], v.y) + scaled(e[7], v.z));
  out.z = static_cast<int16_t>(scaled(e[2], v.x) + scaled(e[5], v.y) + scaled(e[8], v.z));
}
// out = v * m transposed (the inverse of a rotation) without forming the
// transpose; out must not be v.
inline void rotatetransposed(const vector3& v, const matrix3& m, vector3& out) {
  const fixed14* e = m.m;
  out.x = static_cast<int16_t>(scaled(e[0], v.x) + scaled(e[1], v.y) + scaled(e[2], v.z));
  out.y = static_cast<int16_t>(scaled(e[3], v.x) + scaled(e[4], v.y) + scaled(e[5], v.z));
  out.z = static_cast<int16_t>(scaled(e[6], v.x) + scaled(e[7], v.y) + scaled(e[8], v.z));
}
// out = a * b; out must be neither a nor b.
void multiplymatrix(const matrix3& a, const matrix3& b, matrix3& out);
void transposematrix(const matrix3& m, matrix3& out);  // out may be m
void rotationx(matrix3& m, angle a);
void rotationy(matrix3& m, angle a);
void rotationz(matrix3& m, angle a);
// The same results as forming the turns and multiplying them: m = Z(a) X(b)
// Y(c), m = Y(c) X(b) Z(a), and out = v * Y(a) (out must not be v).
void rotationzxy(angle a, angle b, angle c, matrix3& m);
void rotationyxz(angle c, angle b, angle a, matrix3& m);
inline void rotatey(const vector3& v, angle a, vector3& out) {
  const fixed14 c = cosine(a), s = sine(a);
  out.x = static_cast<int16_t>(scaled(c, v.x) + scaled(s, v.z));
  out.y = v.y;
  out.z = static_cast<int16_t>(scaled(static_cast<fixed14>(-s), v.x) + scaled(c, v.z));
}
// The same two turns giving their result.
inline vector3 turned(const vector3& v, const matrix3& m) {
  vector3 out;
  rotatevector(v, m, out);
  return out;
}
inline vector3 aboutvertical(const vector3& v, angle a) {
  vector3 out;
  rotatey(v, a, out);
  return out;
}

// The view: screen origin, half sizes, centre, scale factors and view angles.
struct projection {
  int16_t originx, originy;
  int16_t halfwidth, halfheight;
  int16_t centrex, centrey;
  uint16_t kx, ky;
  angle horizontal, vertical;
};
projection currentprojection();

// vertical 0 derives the vertical factor from the horizontal one.
void setfieldofview(int16_t horizontaldegrees, int16_t verticaldegrees, int16_t width, int16_t height);
screenpoint projectpoint(const vector3& p);
uint16_t scalex(uint16_t v, uint16_t d);  // kx * v / d

// The point of the segment p1-p2 at depth z; p1 is the deeper point.
void pointatz(const vector3& p1, const vector3& p2, vector3& out, int16_t z);

// Sorts both arrays by the keys, largest first (Shell sort).
void sortbykey(int16_t count, int16_t* keys, int16_t* values);

}  // namespace engine::fixmath
