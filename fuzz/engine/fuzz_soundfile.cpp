// Sound files on any bytes: the input is loaded as a song file and as its
// own voice bank, its first two entries are prepared, played as a song and
// as an effect for a few hundred ticks through the recording driver, and
// prepared again. Nothing may read or write outside the machine's memory
// or hang a tick.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/memory.h"
#include "engine/music.h"
#include "engine/sequencer.h"
#include "engine/sounddriver.h"
#include "engine/soundfiles.h"
#include "platform/cpu.h"
#include "platform/input.h"
#include "platform/machine.h"
#include "platform/sound/drivers.h"
#include "platform/sound/recording.h"

namespace sound = engine::sound;

namespace {

constexpr int ticks = 300;

pc::scopedmachine& machine() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path p = std::filesystem::temp_directory_path() / "vortag-fuzz-sound";
    std::filesystem::create_directories(p);
    std::ofstream(p / "rec1.drv") << pc::sound::driverfile("rec1");
    return p;
  }();
  static pc::scopedmachine m([] {
    pc::machineoptions options;
    options.gamedir = folder;
    options.mirrortext = false;
    return options;
  }());
  return m;
}

std::string entryname(const uint8_t* data, size_t size, size_t index) {
  const size_t at = 6 + 4 * index;
  if (size < at + 4) return "hdr1";
  return std::string(reinterpret_cast<const char*>(data + at), 4);
}

// Loads, prepares and plays one input through the recording driver.
void playinput(const uint8_t* data, size_t size) {
  engine::memory::initmemory();
  pc::sound::recording::setinitresult(size & 1 ? 0x90 : 6);
  if (sound::loadsounddriver("rec1", 0, 0) != 0) return;
  const pc::farptr file = engine::memory::reservebytes("fuzz.sng", static_cast<uint32_t>(size));
  pc::write(file, data, static_cast<uint32_t>(size));
  const std::string first = entryname(data, size, 0), second = entryname(data, size, 1);
  const pc::farptr song = sound::preparesound(file, file, first.c_str());
  const pc::farptr effect = sound::preparesound(file, file, second.c_str());
  sound::startsong(song);
  sound::playsfx(effect, -1, 64, 127);
  for (int t = 0; t < ticks; ++t) {
    sound::soundtick();
    pc::sound::recording::calls().clear();
  }
  sound::preparesound(file, file, first.c_str());
  sound::stopsong();
  sound::unloadsounddriver();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  machine();
  if (size < 6 || size > 60000) return 0;
  // A fatal error (memory running out, say) waits for a key and ends the
  // program: it gets its key, and its end is taken here.
  pc::presskey(pc::keynamed("Enter"));
  pc::releasekey(pc::keynamed("Enter"));
  try {
    playinput(data, size);
  } catch (const pc::programexit&) {
  }
  pc::sound::recording::calls().clear();
  return 0;
}
