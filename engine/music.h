// Music and sound effects, the sound module's public face: 24 channels, of
// which 0 to 15 play the tracks of one song and 16 to 23 play effects or are
// held by the game for tones it drives itself (the engines of a race).
#pragma once

#include <cstdint>

#include "platform/cpu.h"
#include "platform/memory.h"

namespace engine::sound {

// Resets channels first to last. With a header, channel k plays the track
// named by the reference at header + trackoffset + 5k.
void setchannels(int first, int last, pc::farptr header, uint16_t trackoffset, uint8_t volume, uint8_t priority);
void setchannelvolume(int channel, uint8_t volume);
void setinstrument(int channel, pc::farptr instrument);
void setmidichannel(int channel, uint8_t midichannel);
// The routine gets the channel number in AX when the channel's track ends.
void setendroutine(int channel, pc::isr routine);
uint8_t channelmark(int channel);
uint8_t channelnote(int channel);

// Music. startsong takes a header from preparesound.
void startsong(pc::farptr header);
void stopsong();
void musicon();
void musicoff();
int16_t togglemusic();  // 1 when music is now on
int16_t musicidle();
void setmusicchannelsvolume(uint8_t volume);
void setmusicvolume(uint8_t volume);
// Lowers the music's volume step by step, t ticks a step, then stops it.
void fademusic(uint16_t ticks);

// Effects.
int16_t reservesfxchannel(int16_t channel, uint8_t priority);
void releasesfxchannel(int16_t channel);
// The channel the effect plays on, or -1.
int16_t playsfx(pc::farptr header, int16_t channel, uint8_t priority, uint8_t volume);
int16_t playsfxsimple(pc::farptr header);
int16_t playsfxpriority(pc::farptr header, int16_t channel, uint8_t priority);
void stopsfx(int16_t channel);
void sfxon();
void sfxoff();
int16_t togglesfx();  // 1 when effects are now on
int16_t sfxidle(int16_t channel);

// Both.
void pausesound();
void resumesound();
// The module's state on the debug console.
void sounddump();

}  // namespace engine::sound
