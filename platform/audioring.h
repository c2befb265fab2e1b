// The samples on their way from the game's thread to the sound device's:
// one side only writes, the other only reads, and neither ever waits. The
// device plays from a cushion of 50 ms and keeps it as the two clocks drift
// apart: while too much waits, one sample in 512 is dropped; while too
// little does, one is played twice, far too little to be heard.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/audio.h"

namespace pc {

class audioring {
 public:
  static constexpr size_t capacity = 1 << 15;        // samples, about 0.7 s
  static constexpr size_t cushion = audiorate / 20;  // gathered before playing
  static constexpr size_t adjustevery = 512;

  // The game's side: what does not fit in a full ring is dropped.
  void put(const int16_t* samples, size_t count);
  // The device's side: silence while the cushion gathers.
  void take(int16_t* out, size_t count);
  size_t waiting() const;

 private:
  std::array<int16_t, capacity> ring{};
  std::atomic<size_t> written{0}, taken{0};
  bool gathering = true;   // the device's side only, like the next
  size_t sinceadjust = 0;
};

}  // namespace pc
