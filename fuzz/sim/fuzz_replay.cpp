// Random replay files through the replay loader: every file is either
// refused with a message and nothing changed, or loaded with every field in
// the range the race can use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/memory.h"
#include "frontend/gamesetup.h"
#include "platform/machine.h"
#include "race/racetimer.h"
#include "race/replayfile.h"

namespace {

struct world {
  std::filesystem::path folder;
  std::unique_ptr<pc::scopedmachine> machine;
  pc::farptr trakdata;

  world() {
    // mkdtemp writes the final name over the six X's in place, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "vortag-fuzz-replay-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    folder = pattern;
    pc::machineoptions options;
    options.gamedir = folder;
    options.mirrortext = false;
    machine = std::make_unique<pc::scopedmachine>(options);
    engine::memory::initmemory();
    trakdata = engine::memory::reservebytes("trakdata", 27635);
    // The log shares the block, starting 9118 bytes in, which leaves 27635 - 9118 = 18517 bytes
    // for it.
    race::racetimer::setinputlog(trakdata + 9118);
  }
  // The machine ends first, while the folder it was given as its game directory still exists.
  ~world() {
    machine.reset();
    std::filesystem::remove_all(folder);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace race::replayfile;
  // Built on the first input and kept, so a setup loaded from one input is still in force when the
  // next arrives.
  static world w;
  {
    // The inner scope closes the stream, so every byte is in the file before the loader opens it.
    std::ofstream out(w.folder / "fuzz.rpl", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // A copy, not a reference, or the comparison after a refusal would set the setup against itself.
  const auto before = frontend::gamesetup::currentsetup();
  if (loadreplay(nullptr, "fuzz") != 0) {
    if (replayrefusal() == nullptr) std::abort();
    if (std::memcmp(&before, &frontend::gamesetup::currentsetup(), sizeof before) != 0) std::abort();
    return 0;
  }
  const auto& setup = frontend::gamesetup::currentsetup();
  // One log byte per tick: 100 ticks need exactly logoffset + 100 bytes.
  if (size != logoffset + setup.tickcount || setup.tickcount > maxticks) std::abort();
  if ((setup.tickrate != 10 && setup.tickrate != 20) || setup.opponent > 6) std::abort();
  return 0;
}
