#include "engine/fixmath.h"

#include <cmath>
#include <numbers>

#include "engine/divide.h"
#include "platform/modulestate.h"

namespace engine::fixmath {

std::array<int16_t, 1024> detail::wave{};

namespace {

struct fixmathstate {
  std::array<int16_t, 257> sines{};
  std::array<uint8_t, 257> atans{};
  // A length divides by the table cosine of an angle 0 to 128; as products:
  // n * 16384 / c = n * ceil(2^44 / c) >> 30 for every n up to 32768.
  std::array<uint32_t, 129> reciprocals{};
  projection view{};

  fixmathstate() {
    for (int i = 0; i <= 256; ++i) {
      sines[i] = static_cast<int16_t>(std::lround(16384.0 * std::sin(2 * std::numbers::pi * i / 1024)));
      atans[i] = static_cast<uint8_t>(std::lround(std::atan(i / 256.0) * 1024 / (2 * std::numbers::pi)));
    }
    for (int t = 0; t <= 128; ++t) {
      const uint64_t c = static_cast<uint64_t>(sines[static_cast<size_t>(256 - t)]);
      reciprocals[static_cast<size_t>(t)] = static_cast<uint32_t>(((uint64_t{1} << 44) + c - 1) / c);
    }
    // The whole turn unfolded from the quarter; the same every time.
    for (int a = 0; a < 1024; ++a) {
      const int low = a & 0xff;
      int16_t& w = detail::wave[static_cast<size_t>(a)];
      switch (a >> 8) {
        case 0: w = sines[low]; break;
        case 1: w = sines[256 - low]; break;
        case 2: w = static_cast<int16_t>(-sines[low]); break;
        default: w = static_cast<int16_t>(-sines[256 - low]); break;
      }
    }
  }
};

pc::modulestate<fixmathstate> self;

uint16_t magnitude(int16_t v) { return static_cast<uint16_t>(v < 0 ? -static_cast<int32_t>(v) : v); }

// A direction within the quarter turn: t, the table angle (0 to 128) of the
// smaller magnitude over the larger, and u, the angle from the +b axis (t, or
// 256 - t when |a| is the larger).
struct quarter {
  uint32_t t, u;
};

// Not both magnitudes 0. The ratio is rounded half up to 256ths as
// round(256 lo / hi) in one division that cannot fault; equal magnitudes give
// index 256, whose entry is the 128 of the equal case.
quarter quarterof(uint32_t ma, uint32_t mb) {
  const uint32_t lo = ma < mb ? ma : mb, hi = ma < mb ? mb : ma;
  const uint32_t t = self.atans[(512 * lo + hi) / (2 * hi)];
  return {t, ma <= mb ? t : 256 - t};
}

// The length n / cosine(t) of a side n along an angle t of the quarter.
uint16_t lengthof(uint32_t n, uint32_t t) { return static_cast<uint16_t>(uint64_t{n} * self.reciprocals[t] >> 30); }

// One screen coordinate: centre plus or minus P / z, clamped to +-32000.
// `towardspositive` says which way the point lies on the screen axis.
int16_t projectaxis(int16_t centre, uint32_t product, int16_t z, bool towardspositive) {
  const int16_t clamp = towardspositive ? offscreen : -offscreen;
  if (static_cast<uint32_t>(z) <= product >> 15) return clamp;
  const int32_t q = static_cast<int32_t>(product / static_cast<uint32_t>(z));
  const int32_t sum = towardspositive ? centre + q : centre - q;
  if (sum > INT16_MAX || sum < INT16_MIN) return clamp;
  return static_cast<int16_t>(sum);
}

}  // namespace

const std::array<int16_t, 257>& sinetable() { return self.sines; }
const std::array<uint8_t, 257>& atantable() { return self.atans; }

angle polarangle(int16_t a, int16_t b) {
  const uint32_t ma = magnitude(a), mb = magnitude(b);
  if ((ma | mb) == 0) return 0;
  // Into the half turn by the sign of b, then the side by the sign of a.
  const int u = static_cast<int>(quarterof(ma, mb).u);
  const int half = b < 0 ? 512 - u : u;
  return static_cast<angle>(a < 0 ? -half : half);
}

// The cosine of the folded polar angle u is the table's entry 256 - t on
// either side of 128, so the side it divides is |b| up to 128, else |a|.
uint16_t length2d(int16_t a, int16_t b) {
  const uint32_t ma = magnitude(a), mb = magnitude(b);
  if ((ma | mb) == 0) return 0;
  const quarter q = quarterof(ma, mb);
  return lengthof(q.u <= 128 ? mb : ma, q.t);
}

uint16_t length3d(const vector3& v) {
  return length2d(static_cast<int16_t>(length2d(v.x, v.y)), v.z);
}

void multiplymatrix(const matrix3& a, const matrix3& b, matrix3& out) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      int32_t sum = 0;
      for (int k = 0; k < 3; ++k) sum += scaled(a.m[3 * r + k], b.m[3 * k + c]);
      out.m[3 * r + c] = wrap16(sum);
    }
}

void transposematrix(const matrix3& m, matrix3& out) {
  if (&out == &m) {
    std::swap(out.m[1], out.m[3]);
    std::swap(out.m[2], out.m[6]);
    std::swap(out.m[5], out.m[7]);
    return;
  }
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.m[3 * r + c] = m.m[3 * c + r];
}

// The products of the three turns, term by term as multiplymatrix forms
// them: a product by 0 is 0 and one by `one` is the other factor, so only the
// remaining terms are formed, and every sum wraps as it does there.
void rotationzxy(angle a, angle b, angle c, matrix3& m) {
  const fixed14 c1 = cosine(a), s1 = sine(a), c2 = cosine(b), s2 = sine(b), c3 = cosine(c), s3 = sine(c);
  const auto ns1 = static_cast<fixed14>(-s1), ns2 = static_cast<fixed14>(-s2), ns3 = static_cast<fixed14>(-s3);
  // Z(a) X(b), a row at a time, then times Y(c).
  const fixed14 zx[3][3] = {{c1, scaled(s1, c2), scaled(s1, s2)}, {ns1, scaled(c1, c2), scaled(c1, s2)}, {0, ns2, c2}};
  for (int r = 0; r < 3; ++r) {
    m.m[3 * r] = wrap16(scaled(zx[r][0], c3) + scaled(zx[r][2], s3));
    m.m[3 * r + 1] = zx[r][1];
    m.m[3 * r + 2] = wrap16(scaled(zx[r][0], ns3) + scaled(zx[r][2], c3));
  }
}

void rotationyxz(angle c, angle b, angle a, matrix3& m) {
  const fixed14 c1 = cosine(a), s1 = sine(a), c2 = cosine(b), s2 = sine(b), c3 = cosine(c), s3 = sine(c);
  const auto ns1 = static_cast<fixed14>(-s1), ns2 = static_cast<fixed14>(-s2), ns3 = static_cast<fixed14>(-s3);
  // Y(c) X(b), a row at a time, then times Z(a).
  const fixed14 yx[3][3] = {{c3, scaled(ns3, ns2), scaled(ns3, c2)}, {0, c2, s2}, {s3, scaled(c3, ns2), scaled(c3, c2)}};
  for (int r = 0; r < 3; ++r) {
    m.m[3 * r] = wrap16(scaled(yx[r][0], c1) + scaled(yx[r][1], ns1));
    m.m[3 * r + 1] = wrap16(scaled(yx[r][0], s1) + scaled(yx[r][1], c1));
    m.m[3 * r + 2] = yx[r][2];
  }
}

void rotationx(matrix3& m, angle a) {
  const fixed14 c = cosine(a), s = sine(a);
  m = {{one, 0, 0, 0, c, s, 0, static_cast<fixed14>(-s), c}};
}

void rotationy(matrix3& m, angle a) {
  const fixed14 c = cosine(a), s = sine(a);
  m = {{c, 0, static_cast<fixed14>(-s), 0, one, 0, s, 0, c}};
}

void rotationz(matrix3& m, angle a) {
  const fixed14 c = cosine(a), s = sine(a);
  m = {{c, s, 0, static_cast<fixed14>(-s), c, 0, 0, 0, one}};
}

projection currentprojection() { return self.view; }

void setfieldofview(int16_t horizontaldegrees, int16_t verticaldegrees, int16_t width, int16_t height) {
  projection& v = self.view;
  auto toangle = [](int16_t degrees) { return static_cast<angle>(degrees * 2048 / 360 / 2); };
  v.horizontal = toangle(horizontaldegrees);
  v.halfwidth = static_cast<int16_t>(width / 2);
  v.halfheight = static_cast<int16_t>(height / 2);
  v.centrex = static_cast<int16_t>(v.originx + v.halfwidth);
  v.centrey = static_cast<int16_t>(v.originy + v.halfheight);
  auto factor = [](angle a, int16_t half) {
    const uint32_t product = static_cast<uint32_t>(static_cast<uint16_t>(cosine(a))) * static_cast<uint16_t>(half);
    return divide::udiv(product, static_cast<uint16_t>(sine(a)));
  };
  v.kx = factor(v.horizontal, v.halfwidth);
  if (verticaldegrees != 0) {
    v.vertical = toangle(verticaldegrees);
    v.ky = factor(v.vertical, v.halfheight);
  } else {
    v.ky = static_cast<uint16_t>(v.kx - (v.kx >> 3) - (v.kx >> 4));
    v.vertical = polarangle(static_cast<int16_t>(v.ky), v.halfheight);
  }
}

screenpoint projectpoint(const vector3& p) {
  if (p.z < 1) return {behindcamera, behindcamera};
  const projection& v = self.view;
  const uint32_t px = static_cast<uint32_t>(magnitude(p.x)) * v.kx;
  const uint32_t py = static_cast<uint32_t>(magnitude(p.y)) * v.ky;
  // Screen y grows downward: a point above the axis goes up the screen.
  return {projectaxis(v.centrex, px, p.z, p.x >= 0), projectaxis(v.centrey, py, p.z, p.y < 0)};
}

uint16_t scalex(uint16_t v, uint16_t d) {
  return divide::udiv(static_cast<uint32_t>(self.view.kx) * v, d);
}

void pointatz(const vector3& p1, const vector3& p2, vector3& out, int16_t z) {
  int16_t n = wrap16(z - p2.z);
  int16_t m = wrap16(p1.z - p2.z);
  if (m < 0) {  // the depth difference overflowed a signed word
    m = static_cast<int16_t>(static_cast<uint16_t>(m) >> 1);
    n = static_cast<int16_t>(static_cast<uint16_t>(n) >> 1);
  }
  const int16_t dx = wrap16(p1.x - p2.x), dy = wrap16(p1.y - p2.y);
  const int16_t x = wrap16(divide::sdiv(static_cast<int32_t>(dx) * n, m) + p2.x);
  const int16_t y = wrap16(divide::sdiv(static_cast<int32_t>(dy) * n, m) + p2.y);
  out = {x, y, z};
}

void sortbykey(int16_t count, int16_t* keys, int16_t* values) {
  for (int gap = count / 2; gap > 0; gap /= 2)
    for (int i = gap; i < count; ++i)
      for (int j = i - gap; j >= 0 && keys[j + gap] > keys[j]; j -= gap) {
        std::swap(keys[j], keys[j + gap]);
        std::swap(values[j], values[j + gap]);
      }
}

}  // namespace engine::fixmath
