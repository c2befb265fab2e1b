// Starting, stopping, pausing, fading and switching music and effects, and
// the channel set-up they share with the sequencer.
#include "engine/music.h"

#include <algorithm>

#include "engine/debugconsole.h"
#include "engine/keyboard.h"
#include "engine/soundstate.h"
#include "engine/timer.h"
#include "engine/voices.h"

namespace engine::sound {
namespace {

namespace ins = pc::sound::instrument;

constexpr uint8_t songpriority = 32;
constexpr uint8_t unset = 255;
constexpr uint16_t songtempo = 128;
constexpr int lasttakeover = channelcount - 2;  // channel 23 is never taken over

channelrecord& channelat(int c) { return module().channels[static_cast<size_t>(c)]; }

uint8_t headerbyte(pc::farptr header, int32_t offset) { return pc::peek8(header + offset); }
// Byte 6 counts 4-byte entries from offset 7; the track count follows them, then the references.
// With byte 6 = 3 the count is at 19 and the references start at 20.
uint16_t trackoffset(pc::farptr header) { return static_cast<uint16_t>(4 * headerbyte(header, 6) + 8); }
uint8_t trackcount(pc::farptr header) { return headerbyte(header, 7 + 4 * headerbyte(header, 6)); }

bool playable(pc::farptr header) {
  channelsource source;
  return !header.isnull() && headerbyte(header, 5) == 1 && preparedsource(header, source);
}

// Leaves the position null, so the channel plays nothing until taketrack sets it. The reserved
// flag is not touched, so a reservation outlasts the effects played on the channel.
void resetchannel(channelrecord& ch, int number, uint8_t volume, uint8_t priority) {
  ch = channelrecord{};
  ch.velocity = 127;
  ch.number = static_cast<uint8_t>(number);
  ch.voicelimit = 15;
  ch.priority = priority;
  ch.volume = std::min<uint8_t>(volume, 127);
  ch.midichannel = unset;
  module().lastnote[static_cast<size_t>(number)] = 0;
  module().mark[static_cast<size_t>(number)] = 0;
  module().sources[static_cast<size_t>(number)] = {};
}

// The track of reference k, checked to start inside the prepared sound entry.
void taketrack(channelrecord& ch, pc::farptr header, uint16_t offset, int k) {
  channelsource source;
  if (!preparedsource(header, source) || k >= trackcount(header)) return;
  // References are 5 bytes apart with a far pointer in the first four, so reference 2 is read at
  // offset + 10. After an early return the channel stays as resetchannel left it.
  const pc::farptr track = pc::peekfar(header + offset + 5 * k);
  const uint32_t at = pc::linear(track);
  if (!insideentry(source, at)) return;
  ch.start = ch.position = pc::huge(track, 4);
  ch.instrumentlist = header + 7;
  module().sources[ch.number] = source;
}

void setvolumes(int first, int last, const std::array<uint8_t, channelcount>& from) {
  for (int c = first; c <= last; ++c) setchannelvolume(c, from[static_cast<size_t>(c)]);
}

// Copies each volume before setting it to 0. A second save into the same array before setvolumes
// would store the zeros, hence the early return in sfxoff.
void savevolumes(int first, int last, std::array<uint8_t, channelcount>& into) {
  for (int c = first; c <= last; ++c) {
    into[static_cast<size_t>(c)] = channelat(c).volume;
    setchannelvolume(c, 0);
  }
}

int freeeffectchannel() {
  for (int c = firsteffectchannel; c < channelcount; ++c)
    if (channelat(c).position.isnull() && !module().reserved[static_cast<size_t>(c)]) return c;
  return -1;
}

}  // namespace

// The first channel gets track reference 0, the next one reference 1, and so on. Channels beyond
// the track count, or given a null header, are only reset. An empty range such as 0 to -1 does
// nothing.
void setchannels(int first, int last, pc::farptr header, uint16_t offset, uint8_t volume, uint8_t priority) {
  first = std::max(first, 0);
  last = std::min(last, channelcount - 1);
  for (int c = first; c <= last; ++c) {
    channelrecord& ch = channelat(c);
    resetchannel(ch, c, volume, priority);
    if (!header.isnull()) taketrack(ch, header, offset, c - first);
  }
}

void setchannelvolume(int c, uint8_t volume) {
  if (!ischannel(c)) return;
  channelrecord& ch = channelat(c);
  ch.volume = std::min<uint8_t>(volume, 127);
  if (flags().mididevice) {
    driver().volume(ch.midichannel, nullptr, ch.volume);
    return;
  }
  for (int v = 0; v < module().voicecount; ++v) {
    voicerecord& r = module().voices[static_cast<size_t>(v)];
    if (r.owner == c) driver().volume(r.voicenumber, &r, ch.volume);
  }
}

void setinstrument(int c, pc::farptr instrument) {
  if (!ischannel(c)) return;
  channelrecord& ch = channelat(c);
  ch.instrument = instrument;
  module().sources[static_cast<size_t>(c)].bank = blockholding(instrument);
  const uint8_t midi = instrument.isnull() ? unset : instrumentbyte(instrument, ins::midichannel);
  // Without a MIDI channel below 16 in the instrument, the channel number decides: channel 20 gets
  // 20 % 16 + 1 = 5. It has to be set before the driver calls below, which use it.
  ch.midichannel = midi < 16 ? midi : static_cast<uint8_t>(c % 16 + 1);
  if (flags().mididevice) {
    driver().instrument(ch.midichannel, nullptr, &ch, instrument);
    return;
  }
  for (int v = 0; v < module().voicecount; ++v) {
    voicerecord& r = module().voices[static_cast<size_t>(v)];
    if (r.owner == c) driver().instrument(r.voicenumber, &r, &ch, instrument);
  }
}

void setmidichannel(int c, uint8_t midichannel) {
  if (ischannel(c)) channelat(c).midichannel = midichannel;
}
void setendroutine(int c, pc::isr routine) {
  if (ischannel(c)) channelat(c).endroutine = routine ? pc::codeaddress(routine) : pc::farptr();
}
uint8_t channelmark(int c) { return ischannel(c) ? module().mark[static_cast<size_t>(c)] : 0; }
uint8_t channelnote(int c) { return ischannel(c) ? module().lastnote[static_cast<size_t>(c)] : 0; }

void startsong(pc::farptr header) {
  busyscope busy;
  // The old song stops even when the new header is then rejected.
  stopsong();
  if (header.isnull() || headerbyte(header, 4) != 0 || !playable(header)) return;
  soundmodule& m = module();
  driver().reset();
  m.tempoaccumulator = 0;
  m.tempo = songtempo;
  m.songchannels = std::min<uint8_t>(trackcount(header), musicchannels);
  setchannels(0, m.songchannels - 1, header, trackoffset(header), flags().ubMusicVolume, songpriority);
  flags().bSong = 1;
}

void stopsong() {
  busyscope busy;
  flags().bSong = 0;
  silencechannels(0, musicchannels - 1);
  // Resets all music channels, not only those the song used. With songchannels at 0 the volume
  // loop has nothing to do and musicidle returns 1.
  setchannels(0, musicchannels - 1, {}, 0, flags().ubMusicVolume, 0);
  module().songchannels = 0;
  envelopestep();
}

void musicon() { flags().swSong = 1; }

// Unlike stopsong, this keeps songchannels and does not reset the channel records, so musicon only
// has to set the flag.
void musicoff() {
  busyscope busy;
  flags().swSong = 0;
  if (module().songchannels == 0) return;
  silencechannels(0, module().songchannels - 1);
  envelopestep();
}

int16_t togglemusic() {
  if (flags().swSong) {
    musicoff();
    return 0;
  }
  musicon();
  return 1;
}

int16_t musicidle() {
  if (flags().swPause || !flags().swSong) return 1;
  for (int c = 0; c < module().songchannels; ++c)
    if (!channelat(c).position.isnull()) return 0;
  return 1;
}

// Leaves ubMusicVolume as it is. fademusic relies on that: the setting survives the fade, and the
// next song starts with it.
void setmusicchannelsvolume(uint8_t volume) {
  for (int c = 0; c < module().songchannels; ++c) setchannelvolume(c, volume);
}

void setmusicvolume(uint8_t volume) {
  flags().ubMusicVolume = volume;
  setmusicchannelsvolume(volume);
}

void fademusic(uint16_t ticks) {
  const bool midi = flags().mididevice;
  // MIDI fades the master volume from 100 to 2; otherwise the channels fade from ubMusicVolume, so
  // 5 gives 5, 3, 1, and 0 goes straight to stopsong. From 100 with 2 ticks a step, the caller
  // waits 50 steps or 100 ticks.
  for (int v = midi ? 100 : flags().ubMusicVolume; midi ? v >= 2 : v > 0; v -= 2) {
    {
      // The inner block ends the busy scope before the wait, so it is not held for the whole fade.
      busyscope busy;
      if (midi) sendmastervolume(static_cast<uint8_t>(v));
      else setmusicchannelsvolume(static_cast<uint8_t>(v));
    }
    timer::waitticks(ticks);
  }
  stopsong();
  if (!midi) return;
  timer::waitticks(50);
  // The master volume still stands at 2 from the last step and would keep the next song almost
  // silent.
  sendmastervolume(100);
}

int16_t reservesfxchannel(int16_t c, uint8_t priority) {
  // Only -1 starts a search; an effect channel given by number is taken even while it is playing.
  if (c == -1) c = static_cast<int16_t>(freeeffectchannel());
  if (!iseffectchannel(c)) return -1;
  module().reserved[static_cast<size_t>(c)] = 1;
  channelat(c).priority = priority;
  return c;
}

void releasesfxchannel(int16_t c) {
  if (!iseffectchannel(c)) return;
  module().reserved[static_cast<size_t>(c)] = 0;
  stopsfx(c);
}

int16_t playsfx(pc::farptr header, int16_t c, uint8_t priority, uint8_t volume) {
  if (!flags().swSFX || !playable(header)) return -1;
  busyscope busy;
  const uint8_t master = flags().ubSfxVolume;
  // A volume equal to the master gives 128, less 1 is 127; 64 against a master of 127 gives 64,
  // then 63. The tests for 0 avoid a division by zero and a level of -1, which would wrap to 255.
  const uint16_t scaled = master == 0 ? 0 : static_cast<uint16_t>(static_cast<uint16_t>(volume * 128) / master);
  const auto level = static_cast<uint8_t>(scaled == 0 ? 0 : scaled - 1);
  if (c == -1) {
    c = static_cast<int16_t>(freeeffectchannel());
    if (c == -1) {
      int lowest = -1;
      for (int k = firsteffectchannel; k <= lasttakeover; ++k) {
        if (module().reserved[static_cast<size_t>(k)]) continue;
        // Among equals the highest-numbered channel is chosen: priorities 64, 32, 32 pick the
        // third. A channel with the same priority as the new effect is still taken over; only a
        // higher one refuses it.
        if (lowest < 0 || channelat(k).priority <= channelat(lowest).priority) lowest = k;
      }
      if (lowest < 0 || channelat(lowest).priority > priority) return -1;
      c = static_cast<int16_t>(lowest);
      stopsfx(c);
    }
  }
  // A channel given by the caller must be an effect channel.
  if (!iseffectchannel(c)) return -1;
  setchannels(c, c, header, trackoffset(header), level, priority);
  return c;
}

int16_t playsfxsimple(pc::farptr header) { return playsfx(header, -1, 64, flags().ubSfxVolume); }
int16_t playsfxpriority(pc::farptr header, int16_t c, uint8_t priority) {
  return playsfx(header, c, priority, flags().ubSfxVolume);
}

void stopsfx(int16_t c) {
  if (!iseffectchannel(c)) return;
  busyscope busy;
  channelat(c).position = pc::farptr();
  silencechannels(c, c);
  setchannels(c, c, {}, 0, flags().ubSfxVolume, 0);
}

void sfxoff() {
  if (!flags().swSFX) return;
  savevolumes(firsteffectchannel, channelcount - 1, module().sfxoffvolume);
  flags().swSFX = 0;
}

void sfxon() {
  // Without this return, a call while effects are on would replace the current volumes with old
  // saved ones.
  if (flags().swSFX) return;
  setvolumes(firsteffectchannel, channelcount - 1, module().sfxoffvolume);
  flags().swSFX = 1;
}

int16_t togglesfx() {
  if (flags().swSFX) {
    sfxoff();
    return 0;
  }
  sfxon();
  return 1;
}

int16_t sfxidle(int16_t c) {
  return flags().swSFX && iseffectchannel(c) && !channelat(c).position.isnull() ? 0 : 1;
}

void pausesound() {
  busyscope busy;
  flags().swPause = 1;
  if (flags().mididevice) {
    sendmastervolume(0);
    return;
  }
  // With effects off, sfxoff has already set their channels to 0 and keeps their volumes in its
  // own array, so only the music channels are saved.
  savevolumes(0, flags().swSFX ? channelcount - 1 : musicchannels - 1, module().pausevolume);
  for (voicerecord& r : module().voices) {
    channelrecord* owner = ischannel(r.owner) ? &channelat(r.owner) : nullptr;
    driver().updatevoice(r.voicenumber, &r, owner, r.instrument);
  }
  driver().endoftick(module().voices.data());
}

void resumesound() {
  busyscope busy;
  // The range has to be the one pausesound saved, so swSFX must be the same as it was then. The
  // pause flag is cleared last, once the volumes are back.
  if (flags().mididevice) sendmastervolume(100);
  else setvolumes(0, flags().swSFX ? channelcount - 1 : musicchannels - 1, module().pausevolume);
  flags().swPause = 0;
}

void sounddump() {
  using debugconsole::debugprintf;
  const soundflags& f = flags();
  debugprintf("swPause = %d, swSong = %d, bSong = %d,swSFX = %d\n", f.swPause, f.swSong, f.bSong, f.swSFX);
  debugprintf("ubMusicVolume = %d, ubSfxVolume = %d\n", f.ubMusicVolume, f.ubSfxVolume);
  for (const channelrecord& ch : module().channels) {
    const pc::farptr at = ch.position;
    // Segment in the high word, offset in the low word: 1234:0010 prints as 12340010.
    debugprintf("T%02x-ND=%lx,DL=%ld\n", ch.number, (static_cast<unsigned long>(at.seg) << 16) | at.off,
                static_cast<long>(ch.wait));
  }
  debugprintf("Press a Key\n");
  keyboard::waitkey();
  for (size_t v = 0; v < module().voices.size(); ++v) {
    const voicerecord& r = module().voices[v];
    debugprintf("H%02x-ST=%x,AG=%lx,RM=%lx\n", static_cast<unsigned>(v), r.state,
                static_cast<unsigned long>(r.age), static_cast<unsigned long>(r.remaining));
  }
}

}  // namespace engine::sound
