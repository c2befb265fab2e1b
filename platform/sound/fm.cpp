// "ad15", FM synthesis on the OPL chip at ports 388h/389h: nine two-operator
// voices. An instrument's FM patch (its operators' registers) is written
// when a voice takes the instrument; the chip's own envelopes give each
// patch its attack and ring, the game's envelope and volumes scale the
// carrier's output level on top.
#include <array>
#include <cmath>

#include "platform/cpu.h"
#include "platform/modulestate.h"
#include "platform/sound/drivers.h"
#include "platform/sound/ignored.h"
#include "platform/sound/voicemath.h"

namespace pc::sound {
namespace {

constexpr uint16_t indexport = 0x388, dataport = 0x389;
constexpr int voices = 9;
constexpr uint8_t modulatorslot[voices] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
constexpr uint8_t carrieroffset = 3;
constexpr uint8_t keyon = 0x20;
constexpr uint8_t silent = 63;
constexpr double chipclock = 49716.0;
constexpr double decibelsperstep = 0.75;

struct fmvoice {
  bool sounding = false;
  bool frequencymode = false;
  uint16_t pendingfrequency = 0;
  uint16_t frequency = 0;
  int note = 0;
  int velocity = 0;
  uint8_t carrierlevel = silent;    // the patch's own carrier level (bits 0-5 of 40h)
  uint8_t carrierscaling = 0;       // its key scaling bits (6-7)
  uint8_t modulatorlevel = silent;  // for a patch whose operators both sound
  uint8_t modulatorscaling = 0;
  bool additive = false;
  uint8_t writtenlevel = 0xFF;
  uint16_t writtenpitch = 0xFFFF;   // block and number as written to B0h/A0h
};
struct fmstate {
  std::array<fmvoice, voices> voice;
};
pc::modulestate<fmstate> self;

void chip(uint8_t reg, uint8_t value) {
  outb(indexport, reg);
  outb(dataport, value);
}

uint8_t slot(int v, bool carrier) { return static_cast<uint8_t>(modulatorslot[v] + (carrier ? carrieroffset : 0)); }

// Frequency number and block for a pitch in Hz, packed as B0h wants them
// (block in bits 10-12, number in 0-9).
uint16_t pitchword(double hz) {
  hz = std::clamp(hz, 8.0, 6000.0);
  for (int block = 0; block < 8; ++block) {
    const double number = hz * std::exp2(20 - block) / chipclock;
    if (number < 1024.0) return static_cast<uint16_t>(block << 10 | (static_cast<int>(std::lround(number)) & 0x3FF));
  }
  return 0x1FFF;
}

void writepitch(int v, uint16_t word) {
  fmvoice& f = self.voice[static_cast<size_t>(v)];
  if (word == f.writtenpitch) return;
  f.writtenpitch = word;
  chip(static_cast<uint8_t>(0xA0 + v), static_cast<uint8_t>(word));
  chip(static_cast<uint8_t>(0xB0 + v), static_cast<uint8_t>(word >> 8 | (f.sounding ? keyon : 0)));
}

// Output level: the patch's own, lowered by the loudness in 0.75 dB steps.
void writelevel(int v, double loud) {
  fmvoice& f = self.voice[static_cast<size_t>(v)];
  const double steps = loud <= 0.001 ? silent : -20.0 * std::log10(loud) / decibelsperstep;
  const auto lowered = [&](uint8_t own) {
    return static_cast<uint8_t>(std::min<double>(silent, own + std::lround(steps)));
  };
  const uint8_t level = lowered(f.carrierlevel);
  if (level == f.writtenlevel) return;
  f.writtenlevel = level;
  chip(static_cast<uint8_t>(0x40 + slot(v, true)), static_cast<uint8_t>(f.carrierscaling | level));
  if (f.additive)
    chip(static_cast<uint8_t>(0x40 + slot(v, false)), static_cast<uint8_t>(f.modulatorscaling | lowered(f.modulatorlevel)));
}

void sound(int v, const voicerecord& r, const channelrecord* c) {
  fmvoice& f = self.voice[static_cast<size_t>(v)];
  const double hz = f.frequencymode ? f.frequency * std::exp2(voiceshift(r, c) / 12.0)
                                    : notehz(f.note + voiceshift(r, c));
  writepitch(v, pitchword(hz));
  writelevel(v, loudness(r, c, f.velocity));
}

void keyoff(int v) {
  fmvoice& f = self.voice[static_cast<size_t>(v)];
  f.sounding = false;
  chip(static_cast<uint8_t>(0xB0 + v), static_cast<uint8_t>(f.writtenpitch >> 8 & 0x1F));
}

void mute(int v) {
  keyoff(v);
  self.voice[static_cast<size_t>(v)].writtenlevel = silent;
  chip(static_cast<uint8_t>(0x40 + slot(v, true)), silent);
  chip(static_cast<uint8_t>(0x40 + slot(v, false)), silent);
}

bool valid(uint16_t voice) { return voice < voices; }

uint8_t initialise() {
  self = fmstate{};
  for (int reg = 0x01; reg <= 0xF5; ++reg) chip(static_cast<uint8_t>(reg), 0);
  chip(0x01, 0x20);  // waveform select on
  for (int v = 0; v < voices; ++v) mute(v);
  return voices;
}
void shutdown() {
  for (int v = 0; v < voices; ++v) mute(v);
}

void takeinstrument(uint16_t voice, voicerecord*, channelrecord*, farptr i) {
  if (!valid(voice) || i.isnull()) return;
  uint8_t patch[11];
  for (int k = 0; k < 11; ++k) patch[k] = peek8(i + static_cast<int32_t>(instrument::fmpatch + k));
  const int v = voice;
  for (int op = 0; op < 2; ++op) {
    const uint8_t s = slot(v, op == 1);
    chip(static_cast<uint8_t>(0x20 + s), patch[0 + op]);
    chip(static_cast<uint8_t>(0x60 + s), patch[4 + op]);
    chip(static_cast<uint8_t>(0x80 + s), patch[6 + op]);
    chip(static_cast<uint8_t>(0xE0 + s), patch[8 + op]);
  }
  fmvoice& f = self.voice[voice];
  f.modulatorlevel = patch[2] & 0x3F;
  f.modulatorscaling = patch[2] & 0xC0;
  f.carrierlevel = patch[3] & 0x3F;
  f.carrierscaling = patch[3] & 0xC0;
  f.additive = patch[10] & 1;
  chip(static_cast<uint8_t>(0x40 + slot(v, false)), patch[2]);
  chip(static_cast<uint8_t>(0xC0 + v), patch[10]);
  f.writtenlevel = 0xFF;
}

void noteon(uint16_t voice, voicerecord* r, channelrecord* c, int16_t note, uint16_t velocity, farptr) {
  if (!valid(voice) || !r) return;
  fmvoice& f = self.voice[voice];
  if (f.sounding) keyoff(voice);  // strike again
  f.frequencymode = f.pendingfrequency != 0;
  f.frequency = f.pendingfrequency;
  f.pendingfrequency = 0;
  f.note = note;
  f.velocity = f.frequencymode && velocity == 0 ? 127 : velocity;
  f.sounding = true;
  f.writtenpitch = 0xFFFF;
  f.writtenlevel = 0xFF;
  sound(voice, *r, c);
}
void noteoff(uint16_t voice, voicerecord*) {
  if (valid(voice) && self.voice[voice].sounding) keyoff(voice);
}
void voiceoff(uint16_t voice, voicerecord*) {
  if (valid(voice)) mute(voice);
}
void reset() {
  for (int v = 0; v < voices; ++v) mute(v);
}
void silence(uint16_t voice) {
  if (valid(voice)) mute(voice);
}
void frequency(uint16_t voice, voicerecord*, uint16_t hz) {
  if (!valid(voice)) return;
  fmvoice& f = self.voice[voice];
  if (f.sounding && f.frequencymode) f.frequency = hz;
  else f.pendingfrequency = hz;
}
void updatevoice(uint16_t voice, voicerecord* r, channelrecord* c, farptr) {
  if (valid(voice) && r && r->state != voicefree && (self.voice[voice].sounding || r->state == voiceended))
    sound(voice, *r, c);
}

}  // namespace

// Volumes and bends are read from the records at every update.
const sounddriver fmdriver = {
    "ad15",         initialise,      shutdown,       ignored::plain,  noteon,          noteoff,
    voiceoff,       ignored::voiceword, ignored::voicewords, reset,    ignored::bend,   silence,
    takeinstrument, frequency,       updatevoice,    ignored::records, ignored::bytes, ignored::bytes,
    ignored::far};

}  // namespace pc::sound
