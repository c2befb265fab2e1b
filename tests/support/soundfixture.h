// What the sound tests share: a game folder with the recording driver's
// ".drv" file, small sound files put together by hand in memory blocks, and
// the driver's calls read back as text, tick by tick.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/memory.h"
#include "engine/music.h"
#include "engine/sequencer.h"
#include "engine/sounddriver.h"
#include "engine/soundfiles.h"
#include "engine/voices.h"
#include "platform/sound/drivers.h"
#include "platform/sound/recording.h"
#include "tests/support/gamefolder.h"
#include "tests/support/soundfiles.h"

namespace soundtest {

using namespace testsupport::soundfiles;

class SoundFolder : public filestest::GameFolder {
 protected:
  SoundFolder() {
    put("rec1.drv", pc::sound::driverfile("rec1"));
    pc::sound::recording::calls().clear();
    pc::sound::recording::setinitresult(8);
  }
  ~SoundFolder() override { engine::sound::unloadsounddriver(); }

  void loaddriver(uint8_t result = 8) {
    pc::sound::recording::setinitresult(result);
    ASSERT_EQ(engine::sound::loadsounddriver("rec1", 0, 0), 0);
    pc::sound::recording::calls().clear();
  }

  static pc::farptr place(const char* name, const bytes& data) { return testsupport::soundfiles::place(name, data); }

  // A bank with the instruments, and one sound file with the entries,
  // prepared; returns the header of `entry`.
  pc::farptr prepare(const named& instruments, const named& entries, const char* entry) {
    bank = place("test.vce", directory(instruments));
    file = place("test.sng", directory(entries));
    return engine::sound::preparesound(file, bank, entry);
  }

  // The calls since the last look, as text, and forgotten.
  static std::vector<std::string> calls() {
    std::vector<std::string> text;
    for (const auto& c : pc::sound::recording::calls())
      text.push_back(pc::sound::recording::describe(c, engine::sound::voicerecords()));
    pc::sound::recording::calls().clear();
    return text;
  }
  // The calls of one tick, leaving out the voice updates and the end of tick
  // that every tick makes.
  static std::vector<std::string> tick() {
    engine::sound::soundtick();
    std::vector<std::string> text;
    for (const auto& line : calls())
      if (line.rfind("39 ", 0) != 0 && line.rfind("48 ", 0) != 0) text.push_back(line);
    return text;
  }

  pc::farptr bank, file;
};

}  // namespace soundtest
