// The sound module's way to its loadable sound driver: loading the driver
// named by a code, unloading it, and the flags every sound operation reads.
// Only the sound module calls the driver, through its table of entries.
#pragma once

#include <cstdint>

#include "platform/sounddriver.h"

namespace engine::sound {

// The module's switches and volumes, named as the game knows them.
struct soundflags {
  uint8_t swSong = 0;   // music on
  uint8_t swSFX = 0;    // effects on
  uint8_t swPause = 0;  // paused
  uint8_t bSong = 0;    // a song is playing
  uint8_t ubMusicVolume = 127;
  uint8_t ubSfxVolume = 127;
  uint8_t mididevice = 0;
  uint16_t soundbusy = 1;  // soundtick does nothing while set
};
soundflags& flags();

constexpr uint16_t digitalrequest = 0x473A;
constexpr char patchlibraryname[] = "mt32.plb";

// Loads the driver file "<code>.drv" and starts the driver it names: 0 when
// it runs, 2 when it does not start (a file naming no driver of ours counts
// as one that does not start). A missing file ends the program with "Can't
// find driver!\n". Registers unloadsounddriver on the exit list once.
int16_t loadsounddriver(const char* code, uint16_t ignored, uint16_t request);
void unloadsounddriver();

// The loaded driver's state, for tests and the diagnostic dump.
bool driverloaded();
uint8_t voicecount();
const char* driverprefix();
const pc::sound::voicerecord* voicerecords();
const pc::sound::channelrecord* channelrecords();

// The MIDI device's master volume (0 to 100) as the MT-32 message.
void sendmastervolume(uint8_t volume);

}  // namespace engine::sound
