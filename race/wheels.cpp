#include "race/wheels.h"

#include <algorithm>
#include <cstdlib>

namespace race::wheels {

namespace {

constexpr int16_t springrelax = 128;
constexpr int16_t springextend = 192;

namespace fm = engine::fixmath;

int16_t wrap16(int v) { return static_cast<int16_t>(v); }

constexpr int32_t lowestposition = 3840;                   // world unit 60
constexpr int32_t highestposition = 29 * 65536 + 0xF0FF;   // 29 x 1024 + 963 and 63/64

fm::vector3 turned(const fm::vector3& v, const fm::matrix3& m) {
  fm::vector3 out;
  fm::rotatevector(v, m, out);
  return out;
}

fm::vector3 aboutvertical(const fm::vector3& v, int16_t angle) {
  fm::matrix3 m;
  fm::rotationy(m, angle);
  return turned(v, m);
}

// An angle of size below 2 is no angle.
int16_t dropsmall(int16_t a) { return std::abs(a) < 2 ? 0 : a; }

}  // namespace

int16_t updatewheelspring(carstate* car, int16_t h, int wheel) {
  int16_t& s = car->wheelspring[wheel];
  int16_t old = s;
  if (h < 0 && std::abs(h) < s) h = 0;
  if (h < 0) {
    if (h + s < -287) s = std::max<int16_t>(wrap16(s + ((3 * h) >> 2)), -springlimit);
    else s = wrap16(s + h);
    return wrap16(h + 2 * old - s);
  }
  if (h > 0) {
    s = std::min<int16_t>(wrap16(s + std::min<int16_t>(h, springextend)), springlimit);
    return old;
  }
  if (s > 0) {
    s = std::max<int16_t>(wrap16(s - springrelax), 0);
    return wrap16(2 * old - s);
  }
  if (s < 0) s = std::min<int16_t>(wrap16(s + springrelax), 0);
  return old;
}

void rotation(int16_t a, int16_t b, int16_t c, fm::matrix3& m) {
  fm::matrix3 z, x, y, zx;
  fm::rotationz(z, a);
  fm::rotationx(x, b);
  fm::rotationy(y, c);
  fm::multiplymatrix(z, x, zx);
  fm::multiplymatrix(zx, y, m);
}

void inverserotation(int16_t roll, int16_t pitch, int16_t yaw, fm::matrix3& m) {
  fm::matrix3 y, x, z, yx;
  fm::rotationy(y, yaw);
  fm::rotationx(x, pitch);
  fm::rotationz(z, roll);
  fm::multiplymatrix(y, x, yx);
  fm::multiplymatrix(yx, z, m);
}

void carrotation(const carstate& car, fm::matrix3& m) {
  rotation(wrap16(-car.roll), wrap16(-car.pitch), wrap16(-car.yaw), m);
}

fm::vector3 transformtosurface(const fm::vector3& v, const ground::planrecord* plane, int16_t extraturn,
                               const carstate& car, const fm::matrix3& r) {
  if (!plane) return turned(aboutvertical(v, wrap16(-extraturn)), r);
  int16_t heading = car.yaw;
  if (plane->roll != car.roll || plane->pitch != car.pitch) {
    fm::matrix3 inverse;
    fm::transposematrix(plane->orientation, inverse);
    fm::vector3 local = turned(turned(v, r), inverse);
    heading = fm::polarangle(wrap16(-local.x), local.z);
  }
  heading = wrap16(heading + extraturn);
  return turned(aboutvertical(v, wrap16(-heading)), plane->orientation);
}

int32_t holdinsidegrid(int32_t v) {
  int16_t high = static_cast<int16_t>(v >> 16);
  uint16_t low = static_cast<uint16_t>(v);
  if (high > 29 || (high == 29 && low > 0xF100)) return highestposition;
  if (high < 0 || (high == 0 && low < lowestposition)) return lowestposition;
  return v;
}

attitude attitudefromwheels(const fm::vector3 p[4]) {
  attitude a{};
  int16_t back = wrap16(p[2].x + p[3].x - p[0].x - p[1].x);
  a.yaw = static_cast<int16_t>(fm::polarangle(back, wrap16(-(p[2].z + p[3].z - p[0].z - p[1].z))) & 1023);
  fm::vector3 q[4];
  for (int i = 0; i < 4; ++i) q[i] = aboutvertical(p[i], a.yaw);
  int16_t b = wrap16(q[2].z + q[3].z - q[0].z - q[1].z);
  int16_t e = wrap16(q[3].y + q[2].y - q[0].y - q[1].y);
  a.pitch = e == 0 && b < 0 ? 0 : dropsmall(wrap16(fm::polarangle(wrap16(-b), e) - 256));
  if (a.pitch != 0) {
    fm::matrix3 m;
    fm::rotationx(m, a.pitch);
    for (auto& v : q) v = turned(v, m);
  }
  int16_t c = wrap16(q[1].x + q[2].x - q[0].x - q[3].x);
  int16_t f = wrap16(q[1].y + q[2].y - q[0].y - q[3].y);
  a.roll = f == 0 && c > 0 ? 0 : dropsmall(wrap16(fm::polarangle(c, f) - 256));
  return a;
}

}  // namespace race::wheels
