// The music sequencer: a routine of the 100 Hz timer that steps the voices'
// envelopes, the song's channels at the song's tempo and the effect
// channels once a tick. A track is a byte stream of timed events.
#pragma once

#include <cstdint>

#include "platform/memory.h"

namespace engine::sound {

// Event codes below D9h are notes (80h and up with a velocity byte).
enum eventcode : uint8_t {
  notewithvelocity = 0x80,
  trackreturn = 0xD9,
  trackend = 0xDA,
  trackrestart = 0xDB,
  programchange = 0xDC,
  tempochange = 0xDD,
  channelvolume = 0xDE,
  controlchange = 0xDF,
  setvoicelimit = 0xE0,
  setpriority = 0xE1,
  loopstart = 0xE2,
  loopend = 0xE3,
  setvelocity = 0xE4,
  bendchange = 0xE5,
  patterncall = 0xE6,
  skipbytes = 0xE7,
  datablockevent = 0xE8,
  setmidichannelevent = 0xE9,
  markevent = 0xEA,
  firstbadcode = 0xEB,
};

// One decoded event. `second` is a note's duration, the value of DFh, the
// word of E5h or the far pointer of E6h (segment high).
struct trackevent {
  uint32_t delta = 0;
  uint8_t code = 0;
  uint8_t first = 0;
  uint32_t second = 0;
  uint16_t length = 0;  // bytes from the first delta byte to the event's end
};

// The timer routine that loadsounddriver adds.
void soundtick();
void musicstep();
void effectstep();
void songstep(int channel);
// Decodes the event at the position; false when it would read at or past
// the linear address `limit`, or holds no event code.
bool readevent(trackevent& e, pc::farptr position, uint32_t limit);
// Entry n of the channel's instrument list; 0 past the list.
pc::farptr instrumentof(uint8_t n, int channel);
void controller(int channel, uint8_t number, uint8_t value);
void pitchbend(int channel, uint16_t word);

// The last data block an E8h event carried (room for 255 bytes).
const uint8_t* blockbuffer();

}  // namespace engine::sound
