// "mt15", a General MIDI synthesizer on the MPU-401's UART at 330h/331h:
// sixteen MIDI channels. Notes, volumes, controllers, bends and programs go
// out as MIDI messages; the synthesizer makes the envelopes. A tone in
// frequency mode (the engines) is its nearest note, bent the rest of the
// way and bent further as the frequency changes, within a range of an
// octave set on that channel. The master volume message goes to the device
// as a Roland System Exclusive message.
#include <array>
#include <cmath>

#include "platform/cpu.h"
#include "platform/memory.h"
#include "platform/modulestate.h"
#include "platform/sound/drivers.h"
#include "platform/sound/ignored.h"
#include "platform/sound/voicemath.h"

namespace pc::sound {
namespace {

constexpr uint16_t dataport = 0x330, commandport = 0x331;
constexpr uint8_t resetcommand = 0xFF, uartcommand = 0x3F, acknowledge = 0xFE;
constexpr int tries = 100;
constexpr int bendrange = 12;  // semitones, on channels that play tones
constexpr uint8_t patchmark[4] = {'V', 'P', 'L', 'B'};
constexpr int maxpatches = 16;

// Kept in the voice record's driver bytes: the note sounding and flags.
constexpr int noteindex = 0, flagindex = 1;
constexpr uint8_t soundingflag = 1, toneflag = 2;

struct midistate {
  std::array<uint16_t, 17> pendingfrequency{};  // by MIDI channel, from entry 36 before a note
  std::array<bool, 17> widebend{};
};
pc::modulestate<midistate> self;

bool valid(uint16_t channel) { return channel >= 1 && channel <= 16; }
void send(uint8_t b) { outb(dataport, b); }
void send3(uint8_t status, uint16_t channel, int a, int b) {
  send(static_cast<uint8_t>(status | (channel - 1)));
  send(static_cast<uint8_t>(a & 0x7F));
  send(static_cast<uint8_t>(b & 0x7F));
}
void control(uint16_t channel, int number, int value) { send3(0xB0, channel, number, value); }

bool command(uint8_t c) {
  outb(commandport, c);
  for (int i = 0; i < tries; ++i) {
    if (inb(commandport) & 0x80) continue;  // nothing to read yet
    return inb(dataport) == acknowledge;
  }
  return false;
}

// The note nearest to the frequency, and the bend for the rest.
struct tonepitch {
  int note;
  int bend;  // 0 to 16383
};
tonepitch pitchof(double hz) {
  const double exact = 69.0 + 12.0 * std::log2(std::max(hz, 8.0) / 440.0);
  const int note = std::clamp(static_cast<int>(std::lround(exact)), 0, 127);
  const int bend = 8192 + static_cast<int>(std::lround((exact - note) * 8192.0 / bendrange));
  return {note, std::clamp(bend, 0, 16383)};
}

void widen(uint16_t channel) {
  if (self.widebend[channel]) return;
  self.widebend[channel] = true;
  control(channel, 101, 0);  // registered parameter 0: the bend range
  control(channel, 100, 0);
  control(channel, 6, bendrange);
  control(channel, 38, 0);
}

void release(uint16_t channel, voicerecord* v) {
  if (!valid(channel) || !v || !(v->driver1[flagindex] & soundingflag)) return;
  send3(0x80, channel, v->driver1[noteindex], 0);
  v->driver1[flagindex] = 0;
}

uint8_t initialise() {
  self = midistate{};
  if (!command(resetcommand) || !command(uartcommand)) return 0;
  return 0x80 | 16;
}
void allnotesoff() {
  for (uint16_t c = 1; c <= 16; ++c) {
    control(c, 123, 0);
    control(c, 121, 0);
  }
}
void shutdown() { allnotesoff(); }
void noteon(uint16_t channel, voicerecord* v, channelrecord*, int16_t note, uint16_t velocity, farptr) {
  if (!valid(channel) || !v) return;
  release(channel, v);
  uint8_t flags = soundingflag;
  if (self.pendingfrequency[channel] != 0) {
    const tonepitch p = pitchof(self.pendingfrequency[channel]);
    self.pendingfrequency[channel] = 0;
    widen(channel);
    send3(0xE0, channel, p.bend, p.bend >> 7);
    note = static_cast<int16_t>(p.note);
    flags |= toneflag;
    if (velocity == 0) velocity = 127;
  }
  v->driver1[noteindex] = static_cast<uint8_t>(std::clamp<int>(note, 0, 127));
  v->driver1[flagindex] = flags;
  send3(0x90, channel, v->driver1[noteindex], std::clamp<int>(velocity, 1, 127));
}
void noteoff(uint16_t channel, voicerecord* v) { release(channel, v); }
void voiceoff(uint16_t channel, voicerecord* v) { release(channel, v); }
void volume(uint16_t channel, voicerecord*, uint16_t level) {
  if (valid(channel)) control(channel, 7, std::min<int>(level, 127));
}
void controller(uint16_t channel, voicerecord*, uint16_t number, uint16_t value) {
  if (valid(channel)) control(channel, number, value);
}
void reset() {
  self.widebend = {};
  allnotesoff();
}
void pitchbend(channelrecord*, int16_t bend, uint16_t channel) {
  if (!valid(channel)) return;
  const int value = std::clamp(bend + 8192, 0, 16383);
  send3(0xE0, channel, value, value >> 7);
}
void silence(uint16_t channel) {
  if (!valid(channel)) return;
  control(channel, 120, 0);
  control(channel, 123, 0);
}
void takeinstrument(uint16_t channel, voicerecord*, channelrecord*, farptr i) {
  if (!valid(channel) || i.isnull()) return;
  control(channel, 0, peek8(i + static_cast<int32_t>(instrument::midibank)));
  send(static_cast<uint8_t>(0xC0 | (channel - 1)));
  send(peek8(i + static_cast<int32_t>(instrument::midiprogram)) & 0x7F);
}
void frequency(uint16_t channel, voicerecord* v, uint16_t hz) {
  if (!valid(channel) || hz == 0) return;
  if (!v || !(v->driver1[flagindex] & toneflag)) {
    self.pendingfrequency[channel] = hz;
    return;
  }
  // A sounding tone is bent; past the bend's range it is struck anew.
  const double exact = 69.0 + 12.0 * std::log2(hz / 440.0);
  const double away = exact - v->driver1[noteindex];
  if (std::abs(away) < bendrange) {
    const int bend = std::clamp(8192 + static_cast<int>(std::lround(away * 8192.0 / bendrange)), 0, 16383);
    send3(0xE0, channel, bend, bend >> 7);
    return;
  }
  release(channel, v);
  self.pendingfrequency[channel] = hz;
  noteon(channel, v, nullptr, 0, 127, {});
}

// The four bytes are an MT-32 address and value: sent as Roland "data set".
void midimessage(uint16_t length, const uint8_t* message) {
  if (length != 4) return;
  int sum = 0;
  for (uint8_t b : {uint8_t{0xF0}, uint8_t{0x41}, uint8_t{0x10}, uint8_t{0x16}, uint8_t{0x12}}) send(b);
  for (int k = 0; k < 4; ++k) {
    send(message[k] & 0x7F);
    sum += message[k] & 0x7F;
  }
  send(static_cast<uint8_t>((128 - sum % 128) % 128));
  send(0xF7);
}

// Our patch library: "VPLB", a count, then per entry the MIDI channel, its
// program, bank, reverb and chorus levels.
void patchlibrary(farptr library) {
  for (int k = 0; k < 4; ++k)
    if (peek8(library + k) != patchmark[k]) return;
  const int count = std::min<int>(peek8(library + 4), maxpatches);
  for (int i = 0; i < count; ++i) {
    const farptr e = library + 5 + 5 * i;
    const uint16_t channel = peek8(e);
    if (!valid(channel)) continue;
    control(channel, 0, peek8(e + 2));
    send(static_cast<uint8_t>(0xC0 | (channel - 1)));
    send(peek8(e + 1) & 0x7F);
    control(channel, 91, peek8(e + 3));
    control(channel, 93, peek8(e + 4));
  }
}

}  // namespace

// The synthesizer makes the envelopes: nothing to do at an update.
const sounddriver mididriver = {
    "mt15",  initialise,     shutdown,   ignored::plain,       noteon,           noteoff,  voiceoff,
    volume,  controller,     reset,      pitchbend,            silence,          takeinstrument,
    frequency, ignored::voicechannel, ignored::records, ignored::bytes, midimessage, patchlibrary};

}  // namespace pc::sound
