// Entries that do nothing, one for each shape of entry: what a driver puts
// in its table where it has nothing to do, and the whole table of them that
// the game calls while no driver is loaded.
#pragma once

#include "platform/sounddriver.h"

namespace pc::sound::ignored {

inline uint8_t initialise() { return 0; }
inline void plain() {}
inline void note(uint16_t, voicerecord*, channelrecord*, int16_t, uint16_t, farptr) {}
inline void voice(uint16_t, voicerecord*) {}
inline void voiceword(uint16_t, voicerecord*, uint16_t) {}
inline void voicewords(uint16_t, voicerecord*, uint16_t, uint16_t) {}
inline void bend(channelrecord*, int16_t, uint16_t) {}
inline void number(uint16_t) {}
inline void voicechannel(uint16_t, voicerecord*, channelrecord*, farptr) {}
inline void records(voicerecord*) {}
inline void bytes(uint16_t, const uint8_t*) {}
inline void far(farptr) {}

inline constexpr sounddriver silent = {"",    initialise, plain,        plain,        note,    voice, voice,
                                       voiceword, voicewords, plain,    bend,         number,  voicechannel,
                                       voiceword, voicechannel, records, bytes,       bytes,   far};

}  // namespace pc::sound::ignored
