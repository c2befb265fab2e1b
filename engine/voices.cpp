// Notes on voices: who gets a voice, how long a note lasts, and the
// envelope, pitch modulation and value cycle stepped on every tick.
#include "engine/voices.h"

#include <algorithm>
#include <cstdlib>

#include "engine/music.h"
#include "engine/soundstate.h"

namespace engine::sound {
namespace {

namespace ins = pc::sound::instrument;
using pc::sound::voicefree;
using pc::sound::voiceon;
using pc::sound::voiceended;

constexpr uint16_t endless = 0x7FFF;
constexpr uint8_t tonecode = 255;
constexpr uint8_t midimiddlec = 60;
constexpr uint32_t toneduration = 0xFFFFFFE0u;
// startnote loads the instrument's pitch mode into the direction, so mode 2 starts downward and
// every other mode upward.
constexpr uint8_t downward = 2;

voicerecord& voiceat(int v) { return module().voices[static_cast<size_t>(v)]; }
channelrecord& channelat(int c) { return module().channels[static_cast<size_t>(c)]; }

void clearvoice(voicerecord& v) {
  v.state = voicefree;
  v.priority = 0;
  v.owner = 255;
  // With no instrument on record, the voice's next note sends its instrument to the driver again;
  // startnote skips that when the two match.
  v.instrument = pc::farptr();
}

// Ends a sounding note so another can have its voice.
void takeover(int v) {
  voicerecord& r = voiceat(v);
  driver().noteoff(r.voicenumber, &r);
  driver().voiceoff(r.voicenumber, &r);
}

// Moves the count of a voice from its old owner to the new one.
void changeowner(int v, channelrecord& to) {
  // Has to run before startnote writes the new owner, since the old one is read from the voice.
  uint8_t owner = voiceat(v).owner;
  if (owner == to.number) return;
  if (ischannel(owner) && channelat(owner).voicesused > 0) --channelat(owner).voicesused;
  ++to.voicesused;
}

// The oldest candidate in the state, by strictly larger age: the lowest
// index wins among equals and a voice of age 0 is never taken.
template <typename Candidate>
int oldest(uint8_t state, int count, Candidate candidate) {
  int best = -1;
  uint32_t age = 0;
  for (int v = 0; v < count; ++v) {
    const voicerecord& r = voiceat(v);
    // startnote sets the age to 0, so a note started since the last timer step can't lose its
    // voice to another.
    if (r.state == state && candidate(v) && r.age > age) {
      best = v;
      age = r.age;
    }
  }
  return best;
}

// Takes a free voice, then the oldest ended one, then the oldest sounding one. Voice masks,
// priorities and channel limits play no part in the choice, and voicesused isn't raised.
int16_t allocatemidi() {
  for (int v = 0; v < pc::sound::voicelimit; ++v)
    if (voiceat(v).state == voicefree) return static_cast<int16_t>(v);
  auto any = [](int) { return true; };
  int v = oldest(voiceended, pc::sound::voicelimit, any);
  if (v >= 0) return static_cast<int16_t>(v);
  v = oldest(voiceon, pc::sound::voicelimit, any);
  if (v >= 0) takeover(v);
  return static_cast<int16_t>(v);
}

void envelope(voicerecord& r, pc::farptr i) {
  auto word = [&](uint32_t offset) { return static_cast<int16_t>(instrumentword(i, offset)); };
  auto clamp = [](int32_t level) { return static_cast<int16_t>(std::clamp<int32_t>(level, -32768, 32767)); };
  const int16_t peak = word(ins::peaklevel), sustain = word(ins::sustainlevel);
  // The phases are tested in order with no else, so one tick can pass through several. With level
  // 90, attack step 20, peak 100, decay step 10 and sustain 60, the level stops at 100 and falls
  // to 90 in the same call.
  if (r.phase == pc::sound::phaseattack) {
    r.level = clamp(r.level + word(ins::attackstep));
    if (r.level >= peak) {
      r.level = peak;
      r.phase = sustain >= peak ? pc::sound::phaseheld : pc::sound::phasedecay;
    }
  }
  if (r.phase == pc::sound::phasedecay) {
    r.level = clamp(r.level - word(ins::decaystep));
    if (r.level <= sustain) {
      r.level = sustain;
      r.phase = pc::sound::phaseheld;
    }
  }
  // A sustain level of 0 leaves nothing to hold, even when the channel's sustain put the voice in
  // this phase.
  if (r.phase == pc::sound::phaseheld && sustain == 0) r.phase = pc::sound::phaserelease;
  if (r.phase == pc::sound::phaserelease) r.level = clamp(r.level - word(ins::releasestep));
}

// One step of the offset; at the depth it turns back or starts again.
void pitchmove(voicerecord& r, pc::farptr i) {
  const bool down = r.pitchdirection == downward;
  r.pitchoffset = static_cast<int16_t>(down ? r.pitchoffset - r.pitchstep : r.pitchoffset + r.pitchstep);
  const uint16_t depth = instrumentword(i, ins::pitchdepth);
  // With step 4 and depth 10, mode 3 goes 4, 8, 12, then turns: 8, 4, 0, -4, -8, -12 and up again.
  // Mode 1 goes 4, 8 and back to 0 in place of 12; mode 2 does the same below zero. Turning needs
  // both bits.
  if (static_cast<uint16_t>(std::abs(int{r.pitchoffset})) < depth) return;
  const uint8_t mode = instrumentbyte(i, ins::pitchmode);
  if (down && (mode & 1)) r.pitchdirection = 1;
  else if (!down && (mode & 2)) r.pitchdirection = downward;
  else r.pitchoffset = 0;
}

void pitchmodulation(voicerecord& r, pc::farptr i) {
  if (r.pitchdelay > 0) {
    --r.pitchdelay;
    return;
  }
  if (r.pitchduration == 0) return;
  if (r.pitchduration != endless) --r.pitchduration;
  if (r.pitchcount == 0) {
    r.pitchcount = instrumentbyte(i, ins::pitchinterval);
    pitchmove(r, i);
  }
  // Counted down in the tick of the reload too: an interval of n moves the
  // pitch every n ticks (0 and 1 every tick).
  if (r.pitchcount != 0) --r.pitchcount;
}

void valuecycle(voicerecord& r, pc::farptr i) {
  if (r.valuedelay > 0) {
    --r.valuedelay;
    return;
  }
  if (r.valueduration == 0) return;
  --r.valueduration;
  if (r.valuecount != 0) {
    --r.valuecount;
    return;
  }
  // Reloaded without counting in the same tick, so unlike the pitch interval an interval of n
  // changes the value every n + 1 ticks: 2 gives a change on ticks 1, 4 and 7.
  r.valuecount = instrumentbyte(i, ins::valueinterval);
  r.value = instrumentbyte(i, ins::valuetable + r.valueindex % 8);
  ++r.valueindex;
}

// The envelope's end frees the voice.
void release(int v) {
  // Owner and instrument stay in the record: envelopestep still needs the owner this tick, and a
  // later note with the same instrument needs no new setup.
  voicerecord& r = voiceat(v);
  r.level = 0;
  r.phase = pc::sound::phaseoff;
  r.state = voicefree;
  // The test for a count above 0 matters on a MIDI device, where allocatemidi never raised it.
  if (ischannel(r.owner) && channelat(r.owner).voicesused > 0) --channelat(r.owner).voicesused;
  driver().voiceoff(r.voicenumber, &r);
  if (ischannel(r.owner)) module().lastnote[r.owner] = 0;
}

}  // namespace

int drumfor(uint8_t note) {
  switch (note) {
    case 24: return 0;          // BASD
    case 26: return 1;          // SNAR
    case 30: return 5;          // CHHT
    case 32: case 34: return 6;  // OHHT
    case 37: return 3;          // RIDE
    case 39: return 4;          // CRSH
    default: return 2;          // TOMM
  }
}

void initvoices() {
  busyscope busy;
  setchannels(0, channelcount - 1, {}, 0, 127, 0);
  soundmodule& m = module();
  for (int v = 0; v < m.voicecount; ++v) {
    driver().silence(static_cast<uint16_t>(v));
    voicerecord& r = voiceat(v);
    clearvoice(r);
    r.voicenumber = 255;
  }
  driver().reset();
  driver().finishreset();
}

int16_t allocatevoice(pc::farptr instrument, int channel) {
  const uint16_t mask = instrumentword(instrument, ins::voicemask);
  if (mask == 0) return -1;
  if (flags().mididevice) return allocatemidi();
  channelrecord& ch = channelat(channel);
  // Bit v of the mask admits voice v: a mask of 6 allows voices 1 and 2. Equal priority is enough
  // to take a voice.
  auto allowed = [&](int v) { return (mask >> v & 1) && voiceat(v).priority <= ch.priority; };
  const bool atlimit = ch.voicesused >= ch.voicelimit;
  // A channel at its limit may only use voices that already name it as owner, so it can't draw any
  // from other channels.
  auto candidate = [&](int v) { return allowed(v) && (!atlimit || voiceat(v).owner == ch.number); };
  const int count = module().voicecount;
  for (int v = 0; v < count; ++v) {
    if (voiceat(v).state == voicefree && candidate(v)) {
      ++ch.voicesused;
      return static_cast<int16_t>(v);
    }
  }
  // Ended voices go first since their note-off has been sent; only a sounding one needs takeover.
  int v = oldest(voiceended, count, candidate);
  if (v < 0) {
    v = oldest(voiceon, count, candidate);
    if (v < 0) return -1;
    takeover(v);
  }
  if (!atlimit) changeowner(v, ch);
  return static_cast<int16_t>(v);
}

int16_t startnote(const trackevent& e, int channel) {
  soundmodule& m = module();
  channelrecord& ch = channelat(channel);
  pc::farptr instrument = ch.instrument;
  if (!instrument.isnull() && instrumentbyte(instrument, ins::kind) == ins::drumkit)
    instrument = stillthere(m.drumbank) ? m.drums[static_cast<size_t>(drumfor(e.code))] : pc::farptr();
  if (instrument.isnull()) return -1;
  const int16_t v = allocatevoice(instrument, channel);
  if (v < 0) return -1;
  voicerecord& r = voiceat(v);
  if (r.instrument != instrument) {
    r.instrument = instrument;
    if (!flags().mididevice) driver().instrument(static_cast<uint16_t>(v), &r, &ch, instrument);
  }
  r.owner = ch.number;
  r.channel = ch.number;
  r.state = voiceon;
  r.phase = pc::sound::phaseattack;
  r.level = static_cast<int16_t>(instrumentword(instrument, ins::startlevel));
  r.priority = ch.priority;
  r.age = 0;
  // voicetimerstep ends the note on the step that finds 0: a length of 3 starts at 2, goes to 1
  // and 0, and ends on the third step.
  r.remaining = e.second - 1;
  r.pitchdelay = instrumentword(instrument, ins::pitchdelay);
  r.pitchduration = instrumentword(instrument, ins::pitchduration);
  r.pitchstep = static_cast<int16_t>(instrumentword(instrument, ins::pitchstep));
  r.valuedelay = instrumentword(instrument, ins::valuedelay);
  r.valueduration = instrumentword(instrument, ins::valueduration);
  r.pitchdirection = instrumentbyte(instrument, ins::pitchmode);
  r.pitchoffset = 0;
  r.value = 0;
  r.pitchcount = r.valuecount = r.valueindex = 0;
  r.voicenumber = flags().mididevice ? ch.midichannel : static_cast<uint8_t>(v);
  uint8_t code = e.code;
  // A tone carries its frequency in the event's delta. MIDI note numbers stop at 127, so 60 stands
  // in for 255 there.
  if (code == tonecode) {
    driver().frequency(r.voicenumber, &r, static_cast<uint16_t>(e.delta));
    if (flags().mididevice) code = midimiddlec;
  }
  const auto transpose = static_cast<int8_t>(instrumentbyte(instrument, ins::transpose));
  // Both bytes are signed: a transpose byte of 244 is -12, so code 60 plays as 48.
  driver().noteon(r.voicenumber, &r, &ch, static_cast<int16_t>(transpose + static_cast<int8_t>(code)), e.first,
                  instrument);
  m.lastnote[static_cast<size_t>(channel)] = code;
  return v;
}

void voicetimerstep(int v) {
  voicerecord& r = voiceat(v);
  ++r.age;
  if (r.remaining != 0) {
    --r.remaining;
    return;
  }
  // Reached again on each later step until the voice is freed, since remaining stays 0. That is
  // how a held note gets its release: once the channel's sustain is cleared, the next step sets
  // the release phase.
  driver().noteoff(r.voicenumber, &r);
  r.state = voiceended;
  const bool sustained = ischannel(r.owner) && channelat(r.owner).sustain != 0;
  r.phase = sustained ? pc::sound::phaseheld : pc::sound::phaserelease;
}

void voicetimers() {
  for (int v = 0; v < module().voicecount; ++v) {
    const voicerecord& r = voiceat(v);
    // Only voices of music channels are stepped here; envelopestep steps the others, so no voice
    // is counted by both.
    if (r.state != voicefree && r.owner < musicchannels) voicetimerstep(v);
  }
}

void envelopestep() {
  soundmodule& m = module();
  for (int v = 0; v < m.voicecount; ++v) {
    voicerecord& r = voiceat(v);
    if (r.state == voicefree) continue;
    // Comes before the envelope, so a note that ends in this tick starts its release in the same
    // tick.
    if (r.owner >= musicchannels) voicetimerstep(v);
    const pc::farptr i = r.instrument;
    if (i.isnull() || !ischannel(r.owner)) continue;
    envelope(r, i);
    // A voice its release frees is still modulated and updated this tick.
    if (r.phase == pc::sound::phaserelease && r.level <= 0) release(v);
    if (instrumentbyte(i, ins::pitchon)) pitchmodulation(r, i);
    if (instrumentbyte(i, ins::valueon)) valuecycle(r, i);
    driver().updatevoice(r.voicenumber, &r, &channelat(r.owner), i);
  }
  driver().endoftick(m.voices.data());
}

void silencechannels(int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, channelcount - 1);
  soundmodule& m = module();
  for (int c = first; c <= last; ++c) {
    const uint8_t midi = channelat(c).midichannel;
    if (flags().mididevice && midi >= 1 && midi <= 16) driver().silence(midi);
  }
  const int count = flags().mididevice ? pc::sound::voicelimit : m.voicecount;
  for (int v = 0; v < count; ++v) {
    voicerecord& r = voiceat(v);
    if (r.owner < first || r.owner > last) continue;
    if (!flags().mididevice) driver().silence(static_cast<uint16_t>(v));
    clearvoice(r);
  }
  for (int c = first; c <= last; ++c) channelat(c).voicesused = 0;
}

int16_t playtone(uint16_t frequency, int channel) {
  if (!ischannel(channel)) return -1;
  trackevent e;
  e.delta = frequency;
  e.code = tonecode;
  e.first = 0;
  e.second = toneduration;
  return startnote(e, channel);
}

void setvoicepitch(int v, uint16_t frequency) {
  if (!isvoice(v)) return;
  voicerecord& r = voiceat(v);
  driver().frequency(r.voicenumber, &r, frequency);
}

pc::sound::voicerecord* endvoice(int v) {
  if (!isvoice(v)) return nullptr;
  voicerecord& r = voiceat(v);
  // The timer takes 1 to 0 on its next step and ends the note on the one after, so the sound goes
  // through its normal release rather than being cut off.
  r.remaining = 1;
  return &r;
}

}  // namespace engine::sound
