/*
 * Holds the one game setup the program shares, builds track paths, and moves track blocks between
 * memory and files as raw 1802-byte images.
 */
#include "frontend/gamesetup.h"

#include <cstring>

#include "engine/files.h"
#include "engine/memory.h"
#include "platform/modulestate.h"

namespace frontend::gamesetup {
namespace {

struct gamesetupstate {
  gamesetup setup{};
};

pc::modulestate<gamesetupstate> self;

}  // namespace

gamesetup& currentsetup() { return self.setup; }

// The track name, tick rate and tick count stay untouched; start-up sets the name just before this
// call.
void setdefaultsetup() {
  gamesetup& s = self.setup;
  std::memcpy(s.playercar, "COUN", carid);
  s.playerpaint = 0;
  s.playergearbox = automatic;
  s.opponent = 0;
  s.opponentpaint = 0;
  s.opponentcar[0] = static_cast<char>(nocar);
}

std::string trackfilename(const std::string& folder, const char* name) {
  std::string path = folder;
  // A folder ending in a colon gets no backslash: "A:" and "OVAL" give "A:OVAL.trk".
  if (!path.empty() && path.back() != '\\' && path.back() != ':') path += '\\';
  return path + name + ".trk";
}

bool readtrack(const char* path, pc::farptr block, bool fatal) {
  return !engine::files::loadfileatchoice(path, block, sizeof(trackblock), fatal).isnull();
}

uint16_t writetrack(const char* path, pc::farptr block) {
  return engine::files::savefile(path, block, sizeof(trackblock));
}

trackmatch comparetrack(const char* path, pc::farptr block) {
  const pc::farptr saved = engine::files::loadfilequiet(path);
  if (saved.isnull()) return unreadable;
  // A loaded block under 901 bytes counts as differs, not unreadable; testing the size first keeps
  // memcmp inside it.
  const bool equal = engine::memory::blockbytes(saved) >= comparedbytes &&
                     std::memcmp(pc::at(saved, comparedbytes), pc::at(block, comparedbytes), comparedbytes) == 0;
  engine::memory::freememory(saved);
  return equal ? same : differs;
}

}  // namespace frontend::gamesetup
