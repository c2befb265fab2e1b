// The PC speaker: PIT channel 2 makes a square wave of 1193182 / count Hz,
// which reaches the speaker while port 61h has both its gate (bit 0) and its
// data bit (bit 1) set; with the gate off the counter's output stays high.
// Each sample is the share of its time the cone spends pushed out, so the
// wave is rendered exactly as the port writes made it, without aliasing.
#include <algorithm>

#include "platform/machinestate.h"

namespace pc {
namespace {

constexpr float amplitude = 0.3f;
constexpr uint8_t gatebit = 0x01, databit = 0x02;
constexpr size_t samplesatonce = 256;  // the mixer's chunk

uint64_t clockofsample(uint64_t s) { return s * timerinputhz / audiorate; }

// Time the output spent high between the cycle's start and t.
uint64_t hightime(const speakerstate& s, uint64_t t) {
  const uint64_t since = t > s.origin ? t - s.origin : 0;
  const uint64_t high = (uint64_t{s.count} + 1) / 2;
  return since / s.count * high + std::min(since % s.count, high);
}

}  // namespace

void speakerout(machine& m, uint16_t port, uint8_t value) {
  audioupdate(m, true);  // what sounded so far sounded with the old settings
  speakerstate& s = m.audio.speaker;
  const uint64_t now = m.host->now();
  if (port == 0x61) {
    // The counter starts its cycle again when its gate opens.
    if ((value & gatebit) && !(m.timer.port61 & gatebit)) s.origin = now;
    m.timer.port61 = value;
    return;
  }
  if (port == 0x43) {
    s.command = value;
    s.lowbyte = true;
    return;
  }
  uint32_t count;
  switch ((s.command >> 4) & 3) {
    case 1: count = value; break;
    case 2: count = uint32_t{value} << 8; break;
    default:
      if (s.lowbyte) {
        s.pendinglow = value;
        s.lowbyte = false;
        return;
      }
      count = s.pendinglow | (uint32_t{value} << 8);
      s.lowbyte = true;
      break;
  }
  s.count = count == 0 ? 0x10000 : count;
  s.origin = now;
}

void speakerrender(machine& m, float* mix, size_t samples) {
  const uint8_t gate = m.timer.port61 & (gatebit | databit);
  const speakerstate& s = m.audio.speaker;
  const uint64_t first = m.audio.rendered;
  float out[samplesatonce];
  samples = std::min(samples, samplesatonce);
  for (size_t i = 0; i < samples; ++i) {
    if (!(gate & databit) || !(gate & gatebit)) {
      out[i] = gate & databit ? amplitude : 0.0f;
      continue;
    }
    const uint64_t from = clockofsample(first + i), to = clockofsample(first + i + 1);
    const uint64_t high = hightime(s, to) - hightime(s, from);
    out[i] = amplitude * static_cast<float>(high) / static_cast<float>(to - from);
  }
  // Each sample the mean of two boxes: a triangle that leaves far less of a
  // wave above half the rate mirrored into the audible range.
  for (size_t i = 0; i < samples; ++i) {
    mix[i] += 0.5f * (out[i] + m.audio.speakerlast);
    m.audio.speakerlast = out[i];
  }
}

}  // namespace pc
