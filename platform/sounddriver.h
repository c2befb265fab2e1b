// The loadable sound driver as the game sees it: the channel and voice
// records the sound module hands it, and the table of entries it is called
// through. Our drivers are built into the program; the ".drv" file the game
// loads only names which one runs (platform/sound/drivers.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/memory.h"

namespace pc::sound {

constexpr int channelcount = 24;  // 0-15 play a song, 16-23 effects
constexpr int voicelimit = 16;
constexpr int firsteffectchannel = 16;

// A far pointer as the records hold it: at any offset, so it is kept as
// four bytes (offset word, then segment word).
struct packedfar {
  uint8_t bytes[4] = {};
  packedfar() = default;
  packedfar(farptr p) { *this = p; }
  packedfar& operator=(farptr p) {
    bytes[0] = static_cast<uint8_t>(p.off), bytes[1] = static_cast<uint8_t>(p.off >> 8);
    bytes[2] = static_cast<uint8_t>(p.seg), bytes[3] = static_cast<uint8_t>(p.seg >> 8);
    return *this;
  }
  operator farptr() const {
    return farptr(static_cast<uint16_t>(bytes[2] | bytes[3] << 8), static_cast<uint16_t>(bytes[0] | bytes[1] << 8));
  }
  bool isnull() const { return farptr(*this).isnull(); }
};
static_assert(sizeof(packedfar) == 4 && alignof(packedfar) == 1);

#pragma pack(push, 1)
// One sound channel walking one track.
struct channelrecord {
  packedfar position;        // next event; null = the channel plays nothing
  uint8_t calldepth;      // 0 to 3
  packedfar start;           // first event of the track
  packedfar callreturns[3];  // for call depth 1 to 3
  uint8_t voicesused;
  uint8_t voicelimit;     // voices the channel may take freely
  uint8_t spare1;
  uint32_t wait;          // steps until the next event
  uint8_t cleared1;
  uint8_t spare2;
  packedfar instrument;      // current instrument, an entry of a voice bank
  uint8_t velocity;       // default note velocity
  uint8_t number;         // the channel's own number
  uint8_t priority;
  uint8_t sustain;        // last value of controller 64
  int16_t bend;
  uint8_t volume;         // 0 to 127
  uint8_t cleared2[4];
  uint8_t spare3;
  packedfar instrumentlist;  // the song header's instrument list
  uint8_t loopdepth;      // 0 to 4
  packedfar loopstarts[4];
  uint8_t loopcounts[4];
  uint8_t midichannel;    // 1 to 16 with a MIDI device, 255 unset
  packedfar endroutine;      // called with the channel number at the track's end
};

// One sounding note on one voice of the driver.
struct voicerecord {
  uint8_t owner;  // channel number, 255 none
  uint8_t state;  // voicefree, voiceon, voiceended
  uint8_t priority;
  uint8_t driver1[5];
  uint32_t age;        // duration steps since the note started
  uint32_t remaining;  // duration steps until the note ends
  packedfar instrument;
  int16_t level;  // envelope level
  uint8_t phase;  // phaseoff ... phaserelease
  uint8_t driver2;
  uint16_t pitchdelay;
  uint16_t pitchduration;  // 7FFFh endless
  int16_t pitchoffset;
  uint16_t valuedelay;
  uint16_t valueduration;
  uint8_t value;
  uint8_t driver3;
  int16_t pitchstep;
  uint8_t pitchdirection;  // 2 down, else up
  uint8_t pitchcount;
  uint8_t valuecount;
  uint8_t valueindex;
  uint16_t channel;     // the owner's channel record, by its number
  uint8_t voicenumber;  // what the driver is told: the index, or the MIDI channel
  uint8_t driver4;
};
#pragma pack(pop)

static_assert(sizeof(channelrecord) == 76);
static_assert(offsetof(channelrecord, start) == 5);
static_assert(offsetof(channelrecord, voicesused) == 21);
static_assert(offsetof(channelrecord, wait) == 24);
static_assert(offsetof(channelrecord, instrument) == 30);
static_assert(offsetof(channelrecord, bend) == 38);
static_assert(offsetof(channelrecord, volume) == 40);
static_assert(offsetof(channelrecord, instrumentlist) == 46);
static_assert(offsetof(channelrecord, loopstarts) == 51);
static_assert(offsetof(channelrecord, midichannel) == 71);
static_assert(offsetof(channelrecord, endroutine) == 72);
static_assert(sizeof(voicerecord) == 46);
static_assert(offsetof(voicerecord, age) == 8);
static_assert(offsetof(voicerecord, instrument) == 16);
static_assert(offsetof(voicerecord, phase) == 22);
static_assert(offsetof(voicerecord, pitchoffset) == 28);
static_assert(offsetof(voicerecord, value) == 34);
static_assert(offsetof(voicerecord, pitchstep) == 36);
static_assert(offsetof(voicerecord, channel) == 42);
static_assert(offsetof(voicerecord, voicenumber) == 44);

enum voicestate : uint8_t { voicefree = 0, voiceon = 1, voiceended = 2 };
enum voicephase : uint8_t { phaseoff = 0, phaseattack = 1, phasedecay = 2, phaseheld = 3, phaserelease = 4 };

// Bytes of an instrument (an entry of a voice bank) that the game reads;
// the rest belongs to the drivers.
namespace instrument {
constexpr uint32_t length = 0;       // u32: bytes of the entry, this word included
constexpr uint32_t kind = 5;         // 5 drum kit, 3 and 6 sampled
constexpr uint32_t samplename = 6;   // sampled kinds: 4 bytes, then a far pointer once linked
constexpr uint32_t samplelinked = 10;
constexpr uint32_t voicemask = 12;   // u16: bit i allows driver voice i
constexpr uint32_t pitchdivisor = 14;  // the engine tone's pitch: speed / this + 16 x the next
constexpr uint32_t pitchbase = 15;
constexpr uint32_t transpose = 16;   // i8
constexpr uint32_t fmpatch = 17;     // 11 bytes: the FM operators' registers
constexpr uint32_t startlevel = 28;  // i16, like the next five
constexpr uint32_t peaklevel = 30;
constexpr uint32_t attackstep = 32;
constexpr uint32_t decaystep = 34;
constexpr uint32_t sustainlevel = 36;
constexpr uint32_t releasestep = 38;
constexpr uint32_t pitchon = 40;
constexpr uint32_t pitchinterval = 41;
constexpr uint32_t pitchdelay = 42;     // u16, like the next three
constexpr uint32_t pitchduration = 44;  // 7FFFh endless
constexpr uint32_t pitchdepth = 46;
constexpr uint32_t pitchstep = 48;      // i16
constexpr uint32_t pitchmode = 52;      // bit 0 turn up at the bottom, bit 1 down at the top
constexpr uint32_t valueon = 53;
constexpr uint32_t valuedelay = 54;     // u16, like the next
constexpr uint32_t valueduration = 56;
constexpr uint32_t valueinterval = 58;
constexpr uint32_t valuetable = 59;     // 8 bytes
constexpr uint32_t midichannel = 67;    // used when below 16
constexpr uint32_t midiprogram = 68;    // General MIDI program 0-127
constexpr uint32_t midibank = 69;
constexpr uint32_t gamebytes = 70;      // an instrument is at least this long
constexpr uint8_t drumkit = 5;
}  // namespace instrument

// The envelope level the drivers take as full loudness.
constexpr int16_t fulllevel = 4096;

// The driver's entries, by their byte offset in the original table. "voice"
// is the voice number; with a MIDI device it is the MIDI channel and the
// entries marked so get no voice record (nullptr).
struct sounddriver {
  const char* code;                 // what the ".drv" file names
  uint8_t (*initialise)();          // 0: voice count; 0 or 255 failure; bit 7 MIDI device
  void (*shutdown)();               // 3
  void (*finishreset)();            // 6
  void (*noteon)(uint16_t voice, voicerecord* v, channelrecord* c, int16_t note, uint16_t velocity,
                 farptr instrument);  // 9
  void (*noteoff)(uint16_t voice, voicerecord* v);                      // 12
  void (*voiceoff)(uint16_t voice, voicerecord* v);                     // 15
  void (*volume)(uint16_t voice, voicerecord* v, uint16_t volume);      // 18 (MIDI: no record)
  void (*controller)(uint16_t voice, voicerecord* v, uint16_t number, uint16_t value);  // 21 (MIDI: no record)
  void (*reset)();                                                      // 24
  void (*pitchbend)(channelrecord* c, int16_t bend, uint16_t midichannel);  // 27
  void (*silence)(uint16_t voice);                                      // 30
  void (*instrument)(uint16_t voice, voicerecord* v, channelrecord* c, farptr instrument);  // 33 (MIDI: no record)
  void (*frequency)(uint16_t voice, voicerecord* v, uint16_t frequency);  // 36
  void (*updatevoice)(uint16_t voice, voicerecord* v, channelrecord* c, farptr instrument);  // 39
  void (*endoftick)(voicerecord* first);                                // 48
  void (*datablock)(uint16_t length, const uint8_t* buffer);            // 57
  void (*midimessage)(uint16_t length, const uint8_t* message);         // 63
  void (*patchlibrary)(farptr library);                                 // 66
};

}  // namespace pc::sound
