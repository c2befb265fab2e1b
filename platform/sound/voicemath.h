// What our drivers make of a voice record: the pitch its note, modulation,
// value cycle and the channel's bend ask for, and how loud its envelope,
// velocity and channel volume make it.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/sounddriver.h"

namespace pc::sound {

constexpr double offsetunits = 64.0;  // pitch offset steps to a semitone
constexpr double bendunits = 4096.0;  // bend steps to a semitone: +-8192 is +-2

// Semitones the voice sounds away from its note or frequency. The value
// cycle's byte is a signed semitone offset: arpeggios on one voice.
inline double voiceshift(const voicerecord& v, const channelrecord* c) {
  const double bend = c ? c->bend / bendunits : 0.0;
  return static_cast<int8_t>(v.value) + v.pitchoffset / offsetunits + bend;
}

inline double notehz(double note) { return 440.0 * std::exp2((note - 69.0) / 12.0); }

// 0 to 1.
inline double loudness(const voicerecord& v, const channelrecord* c, int velocity) {
  const double level = std::clamp(v.level / static_cast<double>(fulllevel), 0.0, 1.0);
  const double volume = c ? std::min<int>(c->volume, 127) / 127.0 : 1.0;
  return level * volume * std::clamp(velocity, 0, 127) / 127.0;
}

}  // namespace pc::sound
