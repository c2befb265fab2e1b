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
uint64_t highhalf(uint32_t count) { return (uint64_t{count} + 1) / 2; }

// Time the output of the wave that began at origin spent high up to t. The
// origin may lie "before" the clock's start (a wave taken up mid-cycle), so
// the distance is taken modulo 2^64.
uint64_t hightime(uint64_t origin, uint32_t count, uint64_t t) {
  const auto since = static_cast<int64_t>(t - origin);
  if (since <= 0) return 0;
  const auto elapsed = static_cast<uint64_t>(since);
  return elapsed / count * highhalf(count) + std::min<uint64_t>(elapsed % count, highhalf(count));
}

void takenextcount(speakerstate& s) {
  s.count = s.nextcount;
  s.origin = s.nextorigin;
  s.nextcount = 0;
}

// Time high between two clocks, across the change to a waiting count.
uint64_t highbetween(speakerstate& s, uint64_t from, uint64_t to) {
  if (s.nextcount && from >= s.switchat) takenextcount(s);
  if (!s.nextcount || to <= s.switchat) return hightime(s.origin, s.count, to) - hightime(s.origin, s.count, from);
  const uint64_t old = hightime(s.origin, s.count, s.switchat) - hightime(s.origin, s.count, from);
  takenextcount(s);
  return old + hightime(s.origin, s.count, to) - hightime(s.origin, s.count, s.switchat);
}

// A count written while the wave runs waits for the end of the half-wave
// under way, as the timer chip's square-wave mode does: a driver can glide
// a tone without the wave starting again at every write.
void newcount(speakerstate& s, uint32_t count, bool running, uint64_t now) {
  if (!running || s.restart) {
    s.count = count;
    s.origin = now;
    s.nextcount = 0;
    s.restart = false;
    return;
  }
  const uint64_t at = (now - s.origin) % s.count;
  const bool inhigh = at < highhalf(s.count);
  s.switchat = now + (inhigh ? highhalf(s.count) - at : s.count - at);
  s.nextorigin = inhigh ? s.switchat - highhalf(count) : s.switchat;  // the low half, or a new cycle
  s.nextcount = count;
}

}  // namespace

void speakerout(machine& m, uint16_t port, uint8_t value) {
  audioupdate(m, true);  // what sounded so far sounded with the old settings
  speakerstate& s = m.audio.speaker;
  const uint64_t now = m.host->now();
  if (s.nextcount && now >= s.switchat) takenextcount(s);
  if (port == 0x61) {
    // The counter starts its cycle again, with its latest count, when its gate opens.
    if ((value & gatebit) && !(m.timer.port61 & gatebit)) {
      if (s.nextcount) s.count = s.nextcount;
      s.nextcount = 0;
      s.origin = now;
    }
    m.timer.port61 = value;
    return;
  }
  if (port == 0x43) {
    s.command = value;
    s.lowbyte = true;
    s.restart = true;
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
  newcount(s, count == 0 ? 0x10000 : count, m.timer.port61 & gatebit, now);
}

void speakerrender(machine& m, float* mix, size_t samples) {
  const uint8_t gate = m.timer.port61 & (gatebit | databit);
  speakerstate& s = m.audio.speaker;
  const uint64_t first = m.audio.rendered;
  float out[samplesatonce];
  samples = std::min(samples, samplesatonce);
  for (size_t i = 0; i < samples; ++i) {
    if (!(gate & databit) || !(gate & gatebit)) {
      out[i] = gate & databit ? amplitude : 0.0f;
      continue;
    }
    const uint64_t from = clockofsample(first + i), to = clockofsample(first + i + 1);
    out[i] = amplitude * static_cast<float>(highbetween(s, from, to)) / static_cast<float>(to - from);
  }
  // Each sample the mean of two boxes: a triangle that leaves far less of a
  // wave above half the rate mirrored into the audible range.
  for (size_t i = 0; i < samples; ++i) {
    mix[i] += 0.5f * (out[i] + m.audio.speakerlast);
    m.audio.speakerlast = out[i];
  }
}

}  // namespace pc
