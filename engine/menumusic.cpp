/*
 * Loads a tune's voice bank and song file, starts it, and keeps both blocks until freemusic fades
 * the music out and releases them.
 */
#include "engine/menumusic.h"

#include "engine/loading.h"
#include "engine/memory.h"
#include "engine/music.h"
#include "engine/soundfiles.h"
#include "platform/modulestate.h"

namespace engine::menumusic {
namespace {

struct menumusicstate {
  pc::farptr song, bank;
  bool loaded = false;
};
pc::modulestate<menumusicstate> self;

constexpr uint16_t fadeticks = 2;  // a step of the fade-out

}  // namespace

void loadmusic(const char* song, const char* bank, const char* tune) {
  self.bank = loading::loadwithretry(loading::voicebank, bank);
  self.song = loading::loadwithretry(loading::songfile, song);
  sound::startsong(sound::preparesound(self.song, self.bank, tune));
  self.loaded = true;
}

// The fade comes first because fademusic ends in stopsong, which clears the channels' positions in
// the song before its block is released.
void freemusic() {
  sound::fademusic(fadeticks);
  if (!self.song.isnull()) memory::releasememory(self.song);
  if (!self.bank.isnull()) memory::releasememory(self.bank);
  self = menumusicstate{};
}

bool musicloaded() { return self.loaded; }

}  // namespace engine::menumusic
