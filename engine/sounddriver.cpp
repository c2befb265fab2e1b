// Loading and unloading the sound driver, and the module state that all the
// sound files share.
#include "engine/sounddriver.h"

#include <cstring>

#include "engine/exitlist.h"
#include "engine/files.h"
#include "engine/memory.h"
#include "engine/sequencer.h"
#include "engine/soundfiles.h"
#include "engine/soundstate.h"
#include "engine/timer.h"
#include "engine/voices.h"
#include "platform/modulestate.h"
#include "platform/sound/drivers.h"
#include "platform/sound/ignored.h"

namespace engine::sound {
namespace {

// The high bit of a driver's start result marks a MIDI device; otherwise the result is its number
// of voices.
constexpr uint8_t midibit = 0x80;
constexpr uint8_t midivoices = 16;

pc::modulestate<soundmodule> self;


// The two characters after the code's last "\" or ":" (searched back to its
// second character), else its first two.
void takeprefix(const char* code) {
  size_t length = std::strlen(code);
  size_t from = 0;
  // For "SND\ADLIB" the backslash at 3 gives "AD". The copy of two characters may leave no
  // terminator, so one is written after it.
  for (size_t i = length; i-- > 1;) {
    if (code[i] == '\\' || code[i] == ':') {
      from = i + 1;
      break;
    }
  }
  std::strncpy(self.prefix, code + from, 2);
  self.prefix[2] = '\0';
}

void sendpatchlibrary() {
  pc::farptr library = files::loadfilequiet(patchlibraryname);
  if (library.isnull()) return;  // the device plays without patches
  driver().patchlibrary(library);
  // The library is freed as soon as the call returns, so a driver must not keep a pointer into it.
  memory::freememory(library);
  sendmastervolume(100);
}

}  // namespace

soundmodule& module() { return self; }
// With no driver loaded callers get the silent one, so they need no null test.
const pc::sound::sounddriver& driver() { return self.driver ? *self.driver : pc::sound::ignored::silent; }
soundflags& flags() { return self.flags; }

busyscope::busyscope() {
  // Scopes may nest: the depth is counted, and the flag falls only when the outermost scope ends.
  ++self.busydepth;
  self.flags.soundbusy = 1;
}
busyscope::~busyscope() {
  if (--self.busydepth == 0) self.flags.soundbusy = 0;
}

blockref blockholding(pc::farptr p) {
  blockref found;
  if (p.isnull()) return found;
  const uint32_t at = pc::linear(p);
  for (int i = memory::firstblockslot; i <= memory::lastblockslot; ++i) {
    memory::memoryslot s = memory::slot(i);
    if (s.flags != memory::slotinuse) continue;
    const uint32_t begin = uint32_t{s.segment} << 4;
    // Compared as linear addresses, with the end excluded: segment 2000h with 10h paragraphs
    // covers 20000h to 200FFh.
    if (at < begin || at >= begin + (uint32_t{s.size} << 4)) continue;
    found.slot = static_cast<int16_t>(i);
    found.segment = s.segment;
    found.size = s.size;
    std::memcpy(found.name, s.name, sizeof found.name);
    return found;
  }
  return found;
}

bool stillthere(const blockref& b) {
  if (b.slot < 0) return false;
  memory::memoryslot s = memory::slot(b.slot);
  // A slot can be freed and used again, so the segment, size and name must match as well as the
  // slot number.
  return s.flags == memory::slotinuse && s.segment == b.segment && s.size == b.size &&
         std::memcmp(s.name, b.name, sizeof b.name) == 0;
}

int16_t loadsounddriver(const char* code, uint16_t, uint16_t request) {
  if (request == digitalrequest) self.digitalrequest = 1;
  // The exit routine is added only when no driver file is held, so a reload does not add it again.
  if (!self.driverblock.isnull()) unloadsounddriver();
  else exitlist::addexitroutine(unloadsounddriver);
  self.driverblock = {};
  self.driver = nullptr;
  forgetprepared();
  self.reserved = {};
  takeprefix(code);
  self.driverblock = files::loadfilequiet(buildsoundname(code, "drv", ""));
  self.flags.ubMusicVolume = self.flags.ubSfxVolume = 127;
  if (self.driverblock.isnull()) exitlist::fatalerror("Can't find driver!\n");
  // The file is never run: it names one of our drivers, and one it does not
  // know counts as a driver that did not start.
  self.driver = pc::sound::drivernamed(pc::bytes(self.driverblock, memory::blockbytes(self.driverblock)));
  const uint8_t result = self.driver ? self.driver->initialise() : 0;
  // 255 also has the MIDI bit set, so it must be caught before that test. The driver file stays
  // loaded after this return, and the next load or unload frees it.
  if (result == 0 || result == 255) return 2;
  if (result & midibit) {
    self.voicecount = midivoices;
    self.flags.mididevice = 1;
    self.digitalrequest = 0;
  } else {
    // A driver may not claim more voices than there are records.
    self.voicecount = result < midivoices ? result : midivoices;
    self.flags.mididevice = 0;
  }
  // The voices must be set up before the timer routine is added, as the first tick already steps
  // them.
  initvoices();
  timer::addtimerroutine(soundtick);
  if (self.flags.mididevice) sendpatchlibrary();
  self.flags.swPause = 0;
  self.flags.swSong = 1;
  self.flags.bSong = 0;
  self.flags.swSFX = 1;
  return 0;
}

void unloadsounddriver() {
  self.flags.soundbusy = 1;
  // With nothing loaded this only clears the flag again, so a repeated call, such as the one at
  // exit, does no harm.
  if (self.driverblock.isnull()) {
    self.flags.soundbusy = 0;
    return;
  }
  // The tick is removed first, so that it cannot call a driver that is shutting down.
  timer::removetimerroutine(soundtick);
  self.flags.swSong = self.flags.swSFX = 0;
  // The driver is null when the loaded file named no known one; its block still has to be freed.
  if (self.driver) {
    if (self.flags.mididevice) sendmastervolume(100);
    self.driver->finishreset();
    self.driver->shutdown();
  }
  memory::freememory(self.driverblock);
  self.driverblock = {};
  self.driver = nullptr;
  self.voicecount = 0;
  self.flags.mididevice = 0;
  self.digitalrequest = 0;
  self.flags.soundbusy = 0;
}

// A driver that failed to start stays set, but loading returned before giving it any voices, so
// the count is tested too.
bool driverloaded() { return self.driver != nullptr && self.voicecount != 0; }
uint8_t voicecount() { return self.voicecount; }
const char* driverprefix() { return self.prefix; }
const pc::sound::voicerecord* voicerecords() { return self.voices.data(); }
const pc::sound::channelrecord* channelrecords() { return self.channels.data(); }

void sendmastervolume(uint8_t volume) {
  // The volume is patched into the shared message, which is then sent whole. It goes through
  // driver(), so unloading must call this before the driver pointer is cleared.
  self.mt32message[3] = volume;
  driver().midimessage(sizeof self.mt32message, self.mt32message);
}

}  // namespace engine::sound
