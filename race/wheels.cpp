#include "race/wheels.h"

#include <algorithm>
#include <cstdlib>

namespace race::wheels {

namespace {

constexpr int16_t springrelax = 128;
constexpr int16_t springextend = 192;

int16_t wrap16(int v) { return static_cast<int16_t>(v); }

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

}  // namespace race::wheels
