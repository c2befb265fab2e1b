// Random ".hig" files through the high-score reader: a file is either
// refused, leaving seven empty rows, or read as a table whose every text
// ends inside its field and whose times run best first; a read table takes
// a new time, is written and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/memory.h"
#include "frontend/gamesetup.h"
#include "frontend/highscores.h"
#include "fuzz/support/scratchfolder.h"
#include "platform/machine.h"
#include "race/tables.h"

namespace {

namespace hs = frontend::highscores;

struct world {
  fuzzsupport::scratchfolder folder{"vortag-fuzz-highscores"};
  std::unique_ptr<pc::scopedmachine> machine;

  world() {
    pc::machineoptions options;
    options.gamedir = folder.path();
    options.mirrortext = false;
    machine = std::make_unique<pc::scopedmachine>(options);
    engine::memory::initmemory();
    race::tables::reservetrakdata();
    std::strcpy(frontend::gamesetup::currentsetup().trackname, "FUZZ");
  }
};

template <size_t n>
bool ended(const char (&field)[n]) {
  return std::memchr(field, 0, n) != nullptr;
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static world w;
  w.folder.put("fuzz.hig", data, size);
  if (hs::loadhighscores(hs::readtable) != 0) {
    for (int k = 0; k < hs::rows; ++k) check(hs::empty(hs::entry(k)) && hs::formathighscore(k).name == "................");
    return 0;
  }
  check(size == hs::tablebytes);
  hs::record rows[hs::rows];
  for (int k = 0; k < hs::rows; ++k) {
    rows[k] = hs::entry(k);
    check(ended(rows[k].name) && ended(rows[k].car) && ended(rows[k].opponent) && rows[k].outcome <= 1);
    check(k == 0 || rows[k].time >= rows[k - 1].time);
    const hs::rowtexts t = hs::formathighscore(k);
    check(t.name.size() <= hs::namelength && t.time.size() == 8);
  }
  // A new time halfway to the best: its row by the rule, the rest moved down.
  const auto time = static_cast<uint16_t>(rows[0].time / 2);
  int expected = -1;
  if (time < rows[hs::rows - 1].time)
    for (expected = 0; rows[expected].time <= time;) ++expected;
  const int row = hs::insertentry(time, "Mule", 0, " ");
  check(row == expected);
  check(hs::savehighscores() == 0 && hs::loadhighscores(hs::readtable) == 0);
  for (int k = 0, from = 0; k < hs::rows; ++k) {
    const hs::record r = hs::entry(k);
    if (k == row) {
      check(r.time == time && r.name[0] == 0);
      continue;
    }
    check(std::memcmp(&r, &rows[from++], sizeof r) == 0);
  }
  return 0;
}
