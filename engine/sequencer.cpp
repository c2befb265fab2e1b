// The sequencer's timer routine and the stepping of channels through their
// tracks. Tracks are data from files: every read is bounded by the sound
// entry the channel plays from, call and loop stacks never grow past their
// records, and no track can keep the timer inside one step for ever.
#include "engine/sequencer.h"

#include <algorithm>

#include "engine/divide.h"
#include "engine/music.h"
#include "engine/soundstate.h"
#include "engine/voices.h"
#include "platform/modulestate.h"

namespace engine::sound {
namespace {

namespace ins = pc::sound::instrument;

constexpr uint16_t stepunit = 128;
constexpr uint16_t tempobase = 32000;
constexpr int maxstepspertick = 8;      // a tempo event allows at most about two
constexpr int maxeventsperstep = 1024;  // a track that loops without waiting is stopped
constexpr int calldepthlimit = 3;
constexpr int loopdepthlimit = 4;
constexpr int blockbytes = 255;
constexpr uint8_t sustainpedal = 64;

struct sequencerstate {
  // Filled by readevent and handed to the driver by act. The look-ahead in songstep fills it too,
  // so its contents belong to the latest event read; songstep reads an event again just before
  // acting on it.
  uint8_t block[blockbytes] = {};
};
pc::modulestate<sequencerstate> self;

channelrecord& channelat(int c) { return module().channels[static_cast<size_t>(c)]; }

// Reads one byte of an event, failing at the limit.
struct reader {
  // Linear addresses, with limit exclusive. After a failure byte() returns 0 without advancing and
  // ok stays false, so a caller can read a whole event and test once at the end.
  uint32_t at, limit;
  bool ok = true;
  uint8_t byte() {
    if (at >= limit) {
      ok = false;
      return 0;
    }
    return pc::peek8(pc::tofar(at++));
  }
  // Seven bits a byte, highest first, with bit 7 set while more follow: 0x81 0x48 gives 128 + 72 =
  // 200. A failed read also ends the loop.
  uint32_t number() {
    uint32_t value = 0;
    uint8_t b;
    do {
      b = byte();
      value = value << 7 | (b & 0x7F);
    } while (ok && (b & 0x80));
    return value;
  }
};

// A null position is what marks a channel as stopped. Unlike endofdata, this doesn't call the
// channel's end routine.
void stopchannel(int c) {
  channelat(c).position = pc::farptr();
  silencechannels(c, c);
}

void callend(pc::farptr routine, int c) {
  if (pc::isr r = pc::routineat(routine)) {
    pc::regs regs;
    regs.ax = static_cast<uint16_t>(c);
    r(regs);
  }
}

void playnote(trackevent e, int c) {
  // Codes below notewithvelocity carry no velocity byte and take the channel's current one; the
  // others are brought down to the same range of note codes.
  if (e.code < notewithvelocity) e.first = channelat(c).velocity;
  else e.code = static_cast<uint8_t>(e.code - notewithvelocity);
  startnote(e, c);
}

void programchangeevent(uint8_t n, int c) {
  channelrecord& ch = channelat(c);
  ch.instrument = instrumentof(n, c);
  if (!flags().mididevice) return;
  // An instrument without a usable channel, or no instrument at all, falls back to one made from
  // the channel number: channel 5 gets 6.
  const uint8_t midi = ch.instrument.isnull() ? 255 : instrumentbyte(ch.instrument, ins::midichannel);
  ch.midichannel = midi < 16 ? midi : static_cast<uint8_t>(c % 16 + 1);
  driver().volume(ch.midichannel, nullptr, ch.volume);
  driver().instrument(ch.midichannel, nullptr, &ch, ch.instrument);
}

void callevent(const trackevent& e, int c) {
  channelrecord& ch = channelat(c);
  const channelsource& source = module().sources[static_cast<size_t>(c)];
  const pc::farptr target(static_cast<uint16_t>(e.second >> 16), static_cast<uint16_t>(e.second));
  const uint32_t at = pc::linear(target);
  // A call past the stack, or to a place outside the sound entry, is skipped.
  if (ch.calldepth >= calldepthlimit || !insideentry(source, at)) return;
  // The position saved is already past the call event, because songstep advances before it acts.
  // The pattern's events begin four bytes after the target.
  ch.callreturns[ch.calldepth++] = ch.position;
  ch.position = pc::huge(target, 4);
}

void endofdata(int c, bool reset) {
  channelrecord& ch = channelat(c);
  // Fetched before setchannels gets to reset the channel. The routine is called last, so that a
  // track it starts is not wiped by the silencing or the reset.
  const pc::farptr routine = ch.endroutine;
  ch.position = pc::farptr();
  silencechannels(c, c);
  if (reset) setchannels(c, c, {}, 0, flags().ubMusicVolume, 0);
  callend(routine, c);
}

void act(const trackevent& e, int c) {
  channelrecord& ch = channelat(c);
  switch (e.code) {
    case trackreturn:
      if (ch.calldepth > 0) ch.position = ch.callreturns[--ch.calldepth];
      else endofdata(c, false);
      break;
    case trackend: endofdata(c, true); break;
    case trackrestart:
      // The start of the track lies outside any call or loop, so entries left on the stacks would
      // be wrong there.
      ch.calldepth = ch.loopdepth = 0;
      ch.position = ch.start;
      break;
    case programchange: programchangeevent(e.first, c); break;
    case tempochange:
      // A tempo of 0 would stop the song's clock for good.
      if (c < musicchannels && e.first != 0) module().tempo = divide::udiv(tempobase, e.first);
      break;
    case channelvolume: setchannelvolume(c, e.first); break;
    case controlchange: controller(c, e.first, static_cast<uint8_t>(e.second)); break;
    case setvoicelimit: ch.voicelimit = e.first; break;
    case setpriority: ch.priority = e.first; break;
    case loopstart:
      if (ch.loopdepth >= loopdepthlimit) break;
      ch.loopstarts[ch.loopdepth] = ch.position;
      // Stored one lower because loopend tests the count before lowering it: 2 is kept as 1, and
      // the second loopend takes the loop off the stack.
      ch.loopcounts[ch.loopdepth] = static_cast<uint8_t>(e.first - 1);
      ++ch.loopdepth;
      break;
    case loopend:
      if (ch.loopdepth == 0) break;
      ch.position = ch.loopstarts[ch.loopdepth - 1];
      if (ch.loopcounts[ch.loopdepth - 1]-- == 0) --ch.loopdepth;
      break;
    case setvelocity: ch.velocity = e.first; break;
    case bendchange: pitchbend(c, static_cast<uint16_t>(e.second)); break;
    case patterncall: callevent(e, c); break;
    case skipbytes: break;
    case datablockevent: {
      // The length the driver is told never reaches past the bytes copied.
      const int told = std::clamp(int{e.length} - 4, 0, int{e.first});
      driver().datablock(static_cast<uint16_t>(told), self.block);
      break;
    }
    case setmidichannelevent: ch.midichannel = e.first; break;
    case markevent: module().mark[static_cast<size_t>(c)] = e.first; break;
    default: playnote(e, c); break;
  }
}

// Stops the channels whose sound entry or instruments have moved or gone.
void dropstalechannels() {
  soundmodule& m = module();
  for (int c = 0; c < channelcount; ++c) {
    channelsource& s = m.sources[static_cast<size_t>(c)];
    // A negative slot means there is no handle to check, so such a source doesn't count as stale.
    const bool stale = (s.file.slot >= 0 && !stillthere(s.file)) || (s.bank.slot >= 0 && !stillthere(s.bank));
    if (!stale) continue;
    // Clearing the source keeps the channel from being found stale again on the next tick.
    s = {};
    channelat(c).instrument = pc::farptr();
    stopchannel(c);
  }
}

}  // namespace

const uint8_t* blockbuffer() { return self.block; }

// Parses one event without acting on it; the data block buffer is the one thing changed outside e.
// The length includes the leading delta, so position plus length is the next event. False means
// that the event ran past the limit or had a code from firstbadcode up, and e may then be half
// filled.
bool readevent(trackevent& e, pc::farptr position, uint32_t limit) {
  reader r{pc::linear(position), limit};
  e = {};
  e.delta = r.number();
  e.code = r.byte();
  switch (e.code) {
    case trackreturn: case trackend: case trackrestart: case loopend: break;
    case programchange: case tempochange: case channelvolume: case setvoicelimit: case setpriority:
    case loopstart: case setvelocity: case setmidichannelevent: case markevent:
      e.first = r.byte();
      break;
    case controlchange:
      e.first = r.byte();
      e.second = r.byte();
      break;
    case bendchange:
      e.second = r.byte();
      e.second |= uint32_t{r.byte()} << 8;
      break;
    case patterncall:
      e.first = r.byte();
      for (int k = 0; k < 4; ++k) e.second |= uint32_t{r.byte()} << (8 * k);
      break;
    case skipbytes:
    case datablockevent:
      e.first = r.byte();
      // The count is one byte, so k reaches 254 at most and fits the buffer. Skipped bytes are
      // read too, which holds them to the limit.
      for (int k = 0; k < e.first; ++k) {
        uint8_t b = r.byte();
        if (e.code == datablockevent) self.block[k] = b;
      }
      break;
    default:
      if (e.code >= firstbadcode) return false;
      if (e.code >= notewithvelocity) e.first = r.byte();
      e.second = r.number();
      break;
  }
  e.length = static_cast<uint16_t>(r.at - pc::linear(position));
  return r.ok;
}

pc::farptr instrumentof(uint8_t n, int c) {
  // The number of instruments is the byte just before the list, and the list itself holds
  // four-byte far pointers. An index past it gives null, as does a channel without a list.
  const pc::farptr list = channelat(c).instrumentlist;
  if (list.isnull() || n >= pc::peek8(list - 1)) return {};
  return pc::peekfar(list + 4 * n);
}

void controller(int c, uint8_t number, uint8_t value) {
  if (!ischannel(c)) return;
  channelrecord& ch = channelat(c);
  if (number == sustainpedal) ch.sustain = value;
  soundmodule& m = module();
  // A MIDI device gets one message for the channel; other drivers get one for each voice the
  // channel owns, in the loop below.
  if (flags().mididevice) driver().controller(ch.midichannel, nullptr, number, value);
  for (int v = 0; v < m.voicecount; ++v) {
    voicerecord& r = m.voices[static_cast<size_t>(v)];
    if (r.owner != c) continue;
    if (!flags().mididevice) driver().controller(r.voicenumber, &r, number, value);
    // Letting the pedal up moves voices that have already ended into their release phase.
    if (number == sustainpedal && value == 0 && r.state == pc::sound::voiceended) r.phase = pc::sound::phaserelease;
  }
}

void pitchbend(int c, uint16_t word) {
  if (!ischannel(c)) return;
  uint8_t low = static_cast<uint8_t>(word);
  if (word & 0x100) low |= 0x80;
  const int value = static_cast<int8_t>(low) + (word >> 8) * 128 - 8192;
  channelrecord& ch = channelat(c);
  ch.bend = static_cast<int16_t>(value);
  driver().pitchbend(&ch, ch.bend, ch.midichannel);
}

// Runs the events due on one channel in this step. The wait is the distance to the next event, so
// events with a delta of 0 follow at once within the same call.
void songstep(int c) {
  channelrecord& ch = channelat(c);
  if (ch.wait != 0) {
    --ch.wait;
    return;
  }
  const channelsource& source = module().sources[static_cast<size_t>(c)];
  for (int events = 0; ch.wait == 0 && !ch.position.isnull(); ++events) {
    trackevent e;
    const uint32_t at = pc::linear(ch.position);
    // The lower bound matters because calls, returns and loops can set the position to somewhere
    // other than straight ahead.
    if (events == maxeventsperstep || at < source.begin || !readevent(e, ch.position, source.end)) {
      stopchannel(c);
      return;
    }
    // This must come before act, which saves the position as a return address or loop start, or
    // replaces it.
    ch.position = pc::huge(ch.position, e.length);
    act(e, c);
    if (ch.position.isnull()) break;
    trackevent next;
    // The delay is stored at the front of the following event, so that event is read ahead just
    // for its delta. A track cut short is therefore stopped here, before the wait.
    if (pc::linear(ch.position) < source.begin || !readevent(next, ch.position, source.end)) {
      stopchannel(c);
      return;
    }
    ch.wait = next.delta;
  }
  // The current step counts as the first of the wait: a delta of 3 leaves 2, two more steps bring
  // it to 0, and the third acts.
  if (ch.wait != 0) --ch.wait;
}

void musicstep() {
  soundmodule& m = module();
  m.tempoaccumulator = static_cast<uint16_t>(m.tempoaccumulator + stepunit);
  // With a tempo of 266 the accumulator goes 128, 256, 384; the third tick runs a step and carries
  // 118 over.
  for (int steps = 0; m.tempoaccumulator >= m.tempo && steps < maxstepspertick; ++steps) {
    voicetimers();
    m.tempoaccumulator = static_cast<uint16_t>(m.tempoaccumulator - m.tempo);
    for (int c = 0; c < m.songchannels; ++c) songstep(c);
  }
  // Drops the backlog left when the step cap was hit, so that at most one step is owed to the next
  // tick.
  m.tempoaccumulator = std::min<uint16_t>(m.tempoaccumulator, m.tempo);
}

// Effects advance once per tick, whatever the song's tempo.
void effectstep() {
  for (int c = firsteffectchannel; c < channelcount; ++c) songstep(c);
}

void soundtick() {
  soundmodule& m = module();
  // The counter turns away a tick that arrives while another is still running, which would
  // otherwise step the same channels twice.
  if (!driverloaded() || flags().soundbusy || m.reentry != 0) return;
  ++m.reentry;
  // This has to run before anything below reads a track or an instrument, since their memory may
  // have moved since the last tick.
  dropstalechannels();
  envelopestep();
  const soundflags& f = flags();
  // musicstep runs the voice timers itself, once per song step. When no song is playing they run
  // once per tick, so voices of effects still time out.
  if (f.bSong == 1 && f.swSong == 1 && f.swPause == 0) musicstep();
  else voicetimers();
  effectstep();
  --m.reentry;
}

}  // namespace engine::sound
