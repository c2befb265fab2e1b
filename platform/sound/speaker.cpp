// "pc15", the PC speaker: one voice, a square wave from PIT channel 2 let
// through by the gate at port 61h. It cannot play softly, so a voice sounds
// while its loudness is above a threshold and is cut when it falls below;
// the value cycle's arpeggios make chords on the one voice.
#include <cmath>

#include "platform/cpu.h"
#include "platform/machine.h"
#include "platform/modulestate.h"
#include "platform/sound/drivers.h"
#include "platform/sound/ignored.h"
#include "platform/sound/voicemath.h"

namespace pc::sound {
namespace {

constexpr uint16_t pitcontrol = 0x43, pitchannel2 = 0x42, gateport = 0x61;
constexpr uint8_t channel2squarewave = 0xB6, gatebits = 0x03;
constexpr double audible = 0.12;
constexpr double lowest = 20.0, highest = 12000.0;

struct speakervoice {
  bool sounding = false;
  bool frequencymode = false;
  uint16_t pendingfrequency = 0;  // from entry 36 before a note
  uint16_t frequency = 0;
  int note = 0;
  int velocity = 0;
  uint16_t count = 0;
  bool gate = false;
};
pc::modulestate<speakervoice> self;

// The timer interrupt may come in at the port read and update the voice
// itself: the gate is what this call writes last, so it is noted after.
void setgate(bool on) {
  if (on == self.gate) return;
  const uint8_t port = inb(gateport);
  outb(gateport, static_cast<uint8_t>(on ? port | gatebits : port & ~gatebits));
  self.gate = on;
}

void setcount(uint16_t count) {
  if (count == self.count) return;
  self.count = count;
  outb(pitchannel2, static_cast<uint8_t>(count));
  outb(pitchannel2, static_cast<uint8_t>(count >> 8));
}

void sound(const voicerecord& v, const channelrecord* c) {
  if (!self.sounding) return setgate(false);
  const double hz = self.frequencymode ? self.frequency * std::exp2(voiceshift(v, c) / 12.0)
                                       : notehz(self.note + voiceshift(v, c));
  if (hz < lowest || hz > highest) return setgate(false);
  setcount(static_cast<uint16_t>(std::lround(timerinputhz / hz)));
  setgate(loudness(v, c, self.velocity) > audible);
}

uint8_t initialise() {
  self = speakervoice{};
  outb(pitcontrol, channel2squarewave);
  self.gate = true;  // so the next line really closes it
  setgate(false);
  return 1;
}
void quiet() {
  self.sounding = false;
  setgate(false);
}
void shutdown() { quiet(); }
void noteon(uint16_t voice, voicerecord* v, channelrecord* c, int16_t note, uint16_t velocity, farptr) {
  if (voice != 0 || !v) return;
  self.frequencymode = self.pendingfrequency != 0;
  self.frequency = self.pendingfrequency;
  self.pendingfrequency = 0;
  self.note = note;
  self.velocity = self.frequencymode && velocity == 0 ? 127 : velocity;
  self.sounding = true;
  sound(*v, c);
}
void voiceoff(uint16_t voice, voicerecord*) {
  if (voice == 0) quiet();
}
void reset() { quiet(); }
void silence(uint16_t voice) {
  if (voice == 0) quiet();
}
void frequency(uint16_t voice, voicerecord* v, uint16_t hz) {
  if (voice != 0 || !v) return;
  if (self.sounding && self.frequencymode) self.frequency = hz;
  else self.pendingfrequency = hz;
}
void updatevoice(uint16_t voice, voicerecord* v, channelrecord* c, farptr) {
  if (voice == 0 && v && v->state != voicefree) sound(*v, c);
}

}  // namespace

// The envelope's release sounds on after a note's end (no entry 12); volumes
// and bends are read from the records at every update.
const sounddriver speakerdriver = {
    "pc15",        initialise,         shutdown,        ignored::plain,   noteon,          ignored::voice,
    voiceoff,      ignored::voiceword, ignored::voicewords, reset,        ignored::bend,   silence,
    ignored::voicechannel, frequency, updatevoice,     ignored::records, ignored::bytes,  ignored::bytes,
    ignored::far};

}  // namespace pc::sound
