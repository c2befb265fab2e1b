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
musicstate state;

}  // namespace

void loadmusic(const char*, const char*, const char*) { state.loaded = true; }

void freemusic() {
  if (!state.song.isnull()) memory::releasememory(state.song);
  if (!state.bank.isnull()) memory::releasememory(state.bank);
  state.song = state.bank = {};
  state.loaded = false;
}

bool musicloaded() { return state.loaded; }

void pausesound() {}
void resumesound() {}

int16_t togglemusic() { return state.switches.music = static_cast<int16_t>(!state.switches.music); }
int16_t togglesfx() { return state.switches.effects = static_cast<int16_t>(!state.switches.effects); }

pc::farptr loadsoundfile(int, const char*) { return {}; }

}  // namespace engine::menumusic
