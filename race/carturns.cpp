// A car's turns: the rotation matrices of its attitude, kept by form and
// angles since each is asked for several times a tick, and the attitude that
// its four wheel points give.
#include <algorithm>
#include <cstdlib>

#include "platform/modulestate.h"
#include "race/wheels.h"

namespace race::wheels {

namespace fm = engine::fixmath;

namespace {

using engine::fixmath::wrap16;

// An angle of size below 2 is no angle.
int16_t dropsmall(int16_t a) { return std::abs(a) < 2 ? 0 : a; }

// The turns last built, by form and angles: a car's matrices are asked for
// several times a tick (its motion, its roof, the body checks of both cars,
// the waypoints) with the same angles, and the next tick starts from the
// attitude the last one ended in.
struct turnsstate {
  static constexpr int sets = 32;
  uint64_t keys[sets][2];  // the newer of a set first
  fm::matrix3 turns[sets][2];
  turnsstate() { std::fill(&keys[0][0], &keys[0][0] + 2 * sets, ~uint64_t{0}); }
};
pc::modulestate<turnsstate> self;

uint64_t turnkey(int form, int16_t a, int16_t b, int16_t c) {
  return uint64_t(uint16_t(a)) | uint64_t(uint16_t(b)) << 16 | uint64_t(uint16_t(c)) << 32 | uint64_t(form) << 48;
}

// The set of a key: the top five bits of a multiplicative hash.
int setof(uint64_t key) { return static_cast<int>((key * 0x9E3779B97F4A7C15u) >> 59); }
static_assert(turnsstate::sets == 32);

template <typename build>
void turnfor(uint64_t key, fm::matrix3& m, build make) {
  const int s = setof(key);
  for (int way = 0; way < 2; ++way)
    if (self.keys[s][way] == key) {
      m = self.turns[s][way];
      return;
    }
  make(m);
  self.keys[s][1] = self.keys[s][0], self.turns[s][1] = self.turns[s][0];
  self.keys[s][0] = key, self.turns[s][0] = m;
}

}  // namespace

void rotation(int16_t a, int16_t b, int16_t c, fm::matrix3& m) {
  turnfor(turnkey(0, a, b, c), m, [&](fm::matrix3& out) { fm::rotationzxy(a, b, c, out); });
}

void inverserotation(int16_t roll, int16_t pitch, int16_t yaw, fm::matrix3& m) {
  turnfor(turnkey(1, roll, pitch, yaw), m, [&](fm::matrix3& out) { fm::rotationyxz(yaw, pitch, roll, out); });
}

void carrotation(const carstate& car, fm::matrix3& m) {
  rotation(wrap16(-car.roll), wrap16(-car.pitch), wrap16(-car.yaw), m);
}

attitude attitudefromwheels(const fm::vector3 p[4]) {
  attitude a{};
  int16_t back = wrap16(p[2].x + p[3].x - p[0].x - p[1].x);
  a.yaw = static_cast<int16_t>(fm::polarangle(back, wrap16(-(p[2].z + p[3].z - p[0].z - p[1].z))) & 1023);
  fm::vector3 q[4];
  for (int i = 0; i < 4; ++i) q[i] = fm::aboutvertical(p[i], a.yaw);
  int16_t b = wrap16(q[2].z + q[3].z - q[0].z - q[1].z);
  int16_t e = wrap16(q[3].y + q[2].y - q[0].y - q[1].y);
  a.pitch = e == 0 && b < 0 ? 0 : dropsmall(wrap16(fm::polarangle(wrap16(-b), e) - 256));
  if (a.pitch != 0) {
    fm::matrix3 m;
    fm::rotationx(m, a.pitch);
    for (auto& v : q) v = fm::turned(v, m);
  }
  int16_t c = wrap16(q[1].x + q[2].x - q[0].x - q[3].x);
  int16_t f = wrap16(q[1].y + q[2].y - q[0].y - q[3].y);
  a.roll = f == 0 && c > 0 ? 0 : dropsmall(wrap16(fm::polarangle(c, f) - 256));
  return a;
}

}  // namespace race::wheels
