// The recording driver: it makes no sound and logs every entry the sound
// module calls, with its arguments, so tests can check the calls tick by tick.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sounddriver.h"

namespace pc::sound::recording {

struct call {
  uint8_t entry;               // the entry's offset: 0, 3, 6, 9, ...
  std::vector<int32_t> words;  // the word arguments in call order
  const voicerecord* voice = nullptr;
  const channelrecord* channel = nullptr;
  farptr far;                  // the instrument, patch library or message
};

// What entry 0 answers (default 8 voices).
void setinitresult(uint8_t result);
std::vector<call>& calls();
// The calls as text, one a line, e.g. "9 noteon 0 v0 c3 60 127 i1234:0000".
// Voice records are shown by their index from `first`.
std::string describe(const call& c, const voicerecord* first);

}  // namespace pc::sound::recording
