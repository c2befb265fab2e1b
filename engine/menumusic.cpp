#include "engine/menumusic.h"

#include "engine/memory.h"

namespace engine::menumusic {
namespace {

// Until the sound module is part of the engine, the music and effects
// switches are kept here and nothing sounds: no file is loaded for a tune.
struct soundswitches {
  int16_t music = 1, effects = 1;
};

struct musicstate {
  pc::farptr song, bank;
  bool loaded = false;
  soundswitches switches;
};
musicstate self;

}  // namespace

void loadmusic(const char*, const char*, const char*) { self.loaded = true; }

void freemusic() {
  if (!self.song.isnull()) memory::releasememory(self.song);
  if (!self.bank.isnull()) memory::releasememory(self.bank);
  self.song = self.bank = {};
  self.loaded = false;
}

bool musicloaded() { return self.loaded; }

void pausesound() {}
void resumesound() {}

int16_t togglemusic() { return self.switches.music = static_cast<int16_t>(!self.switches.music); }
int16_t togglesfx() { return self.switches.effects = static_cast<int16_t>(!self.switches.effects); }

pc::farptr loadsoundfile(int, const char*) { return {}; }

}  // namespace engine::menumusic
