// The ring between the mixer and the host's sound device.
#include "platform/audioring.h"

#include <algorithm>

namespace pc {

void audioring::put(const int16_t* samples, size_t count) {
  size_t head = written.load(std::memory_order_relaxed);
  const size_t tail = taken.load(std::memory_order_acquire);
  count = std::min(count, capacity - (head - tail));
  for (size_t i = 0; i < count; ++i, ++head) ring[head % capacity] = samples[i];
  written.store(head, std::memory_order_release);
}

void audioring::take(int16_t* out, size_t count) {
  size_t tail = taken.load(std::memory_order_relaxed);
  const size_t head = written.load(std::memory_order_acquire);
  // What came beyond the cushion while the device gathered (or before it
  // started, or while it stood still) would only be heard late: it is left out.
  if ((gathering && head - tail >= cushion) || head - tail > 4 * cushion) {
    tail = head - cushion;
    gathering = false;
  }
  const size_t held = head - tail;
  // Beyond twice the cushion one sample in so many is skipped, below half
  // of it one is played twice.
  const size_t step = held > 2 * cushion ? 2 : held < cushion / 2 ? 0 : 1;
  size_t i = 0;
  for (; !gathering && i < count && tail < head; ++i) {
    out[i] = ring[tail % capacity];
    const bool adjust = step != 1 && ++sinceadjust == adjustevery;
    if (adjust) sinceadjust = 0;
    tail = std::min(head, tail + (adjust ? step : 1));
  }
  if (i < count) gathering = true;
  std::fill(out + i, out + count, int16_t{0});
  taken.store(tail, std::memory_order_release);
}

size_t audioring::waiting() const {
  return written.load(std::memory_order_acquire) - taken.load(std::memory_order_acquire);
}

}  // namespace pc
