// Inside the sound module: the state its five files share (driver, channels,
// voices, the flags) and the guards that keep a bad sound file or a moved
// memory block from being played. Only the sound module's files include this.
#pragma once

#include <array>
#include <cstdint>

#include "engine/sounddriver.h"
#include "platform/sounddriver.h"

namespace engine::sound {

using pc::sound::channelrecord;
using pc::sound::voicerecord;
using pc::sound::channelcount;
using pc::sound::firsteffectchannel;
constexpr int musicchannels = 16;
constexpr int drumcount = 7;

// A memory block as it stood when a far pointer into it was made: the
// pointer may be followed only while the block is still in use there.
struct blockref {
  int16_t slot = -1;  // memory slot; -1 = none
  uint16_t segment = 0;
  uint16_t size = 0;
  char name[12] = {};
};
// The block in use that holds the address (slot -1 when none does).
blockref blockholding(pc::farptr p);
bool stillthere(const blockref& b);

// What a channel plays from: the sound entry its track lies in, as a linear
// range, the block of that entry, and the block of its instruments.
struct channelsource {
  uint32_t begin = 0, end = 0;
  blockref file;
  blockref bank;
};

struct soundmodule {
  soundflags flags;
  uint16_t busydepth = 0;
  const pc::sound::sounddriver* driver = nullptr;
  pc::farptr driverblock;
  uint8_t voicecount = 0;
  uint8_t digitalrequest = 0;
  char prefix[3] = {};
  uint8_t mt32message[4] = {0x10, 0x00, 0x16, 100};

  alignas(4) std::array<channelrecord, channelcount> channels{};
  std::array<channelsource, channelcount> sources{};
  alignas(4) std::array<voicerecord, pc::sound::voicelimit> voices{};
  std::array<uint8_t, channelcount> reserved{};
  std::array<uint8_t, channelcount> lastnote{};
  std::array<uint8_t, channelcount> mark{};
  std::array<uint8_t, channelcount> pausevolume{};
  std::array<uint8_t, channelcount> sfxoffvolume{};
  uint8_t songchannels = 0;
  uint16_t tempoaccumulator = 0;
  uint16_t tempo = 128;
  uint8_t reentry = 0;

  std::array<pc::farptr, drumcount> drums{};
  blockref drumbank;
};
soundmodule& module();

// Whether a track's data (its length word at least) starts at the linear
// address inside the sound entry.
inline bool insideentry(const channelsource& s, uint32_t at) { return at >= s.begin && at <= s.end && s.end - at >= 4; }

// What a prepared header plays from; false for a header that preparesound
// did not give out, or whose blocks have moved or gone since.
bool preparedsource(pc::farptr header, channelsource& source);
// A newly loaded driver starts with nothing prepared.
void forgetprepared();

// Marks an operation that soundtick must not run into; nests.
struct busyscope {
  busyscope();
  ~busyscope();
  busyscope(const busyscope&) = delete;
  busyscope& operator=(const busyscope&) = delete;
};

inline bool isvoice(int v) { return v >= 0 && v < module().voicecount; }
inline bool ischannel(int c) { return c >= 0 && c < channelcount; }
inline bool iseffectchannel(int c) { return c >= firsteffectchannel && c < channelcount; }
// The loaded driver's entries; without one, entries that do nothing, so the
// race and the menus may call the sound operations on a silent machine.
const pc::sound::sounddriver& driver();

// An instrument's bytes (offsets of pc::sound::instrument).
inline uint8_t instrumentbyte(pc::farptr i, uint32_t offset) { return pc::peek8(i + static_cast<int32_t>(offset)); }
inline uint16_t instrumentword(pc::farptr i, uint32_t offset) { return pc::peek16(i + static_cast<int32_t>(offset)); }

}  // namespace engine::sound
