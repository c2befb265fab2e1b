// Races driven headless on the race stage: a copy of the sample game folder
// for each test, a script of keys at their times, the MCGA build with a hook
// on every frame (its copy of the view to the screen), and the demo replay's
// inputs turned into held keys, which drive one lap of DEFAULT to the finish.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "drivers/mcga/mcga.h"
#include "frontend/gamesetup.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "race/racetimer.h"
#include "race/replayfile.h"
#include "race/simulation.h"
#include "tests/race/harness.h"
#include "tools/racestage.h"

namespace stagetest {

namespace fs = std::filesystem;
using bytes = std::vector<uint8_t>;

inline bytes readbytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return bytes(std::istreambuf_iterator<char>(in), {});
}

// The keys that hold each input bit.
inline std::vector<std::string> keysof(uint8_t b) {
  static const char* const names[] = {"Up", "Down", "Right", "Left", "a", "z"};
  std::vector<std::string> keys;
  for (int i = 0; i < 6; ++i)
    if (b & (1 << i)) keys.push_back(names[i]);
  return keys;
}

// A headless script built from lines at absolute times (hundredths of a
// second), written out in time order.
class keyscript {
 public:
  // "key K" becomes a press and a release 5 hundredths later, so that the
  // script's clock moves only by its waits and every line keeps its time.
  keyscript& at(int time, const std::string& line) {
    if (line.rfind("key ", 0) == 0) return at(time, "press " + line.substr(4)).at(time + 5, "release " + line.substr(4));
    lines.push_back({time, lines.size(), line});
    last = std::max(last, time);
    return *this;
  }
  // The log's keys held tick by tick from `start` at `rate` ticks a second:
  // each change a hundredth before the tick it belongs to, so the race timer
  // samples every byte as it stands. The first keys also start the race.
  keyscript& hold(const bytes& log, int start, int rate = 20) {
    const int tick = 100 / rate;
    uint8_t held = 0;
    auto change = [&](uint8_t to, int time) {
      for (const std::string& k : keysof(static_cast<uint8_t>(held & ~to))) at(time, "release " + k);
      for (const std::string& k : keysof(static_cast<uint8_t>(to & ~held))) at(time, "press " + k);
      held = to;
    };
    for (size_t t = 0; t < log.size(); ++t)
      if (log[t] != held) change(log[t], t == 0 ? start : start + static_cast<int>(t) * tick - 1);
    change(0, start + static_cast<int>(log.size()) * tick - 1);
    return *this;
  }
  // Keys one after the other from `time`, a fifth of a second apart; returns
  // the time after the last.
  int keys(int time, const std::vector<std::string>& names) {
    for (const std::string& k : names) at(time, "key " + k), time += 20;
    return time;
  }
  // Each character of a name as its own key (letters and digits).
  int name(int time, const std::string& text) {
    std::vector<std::string> k;
    for (char c : text) k.push_back(std::string(1, c));
    return keys(time, k);
  }
  int end() const { return last; }
  std::string text() const {
    std::vector<line> sorted = lines;
    std::sort(sorted.begin(), sorted.end(), [](const line& a, const line& b) {
      return a.time != b.time ? a.time < b.time : a.order < b.order;
    });
    std::ostringstream s;
    int now = 0;
    for (const line& l : sorted) {
      if (l.time > now) s << "wait " << l.time - now << "\n", now = l.time;
      s << l.text << "\n";
    }
    return s.str();
  }

 private:
  struct line {
    int time;
    size_t order;
    std::string text;
  };
  std::vector<line> lines;
  int last = 0;
};

// The demo replay of the game folder: its setup and its inputs.
inline bytes demofile() { return readbytes(fs::path(std::getenv("VORTAG_GAMEDIR")) / "default.rpl"); }
inline bytes demolog() {
  const bytes demo = demofile();
  return bytes(demo.begin() + race::replayfile::logoffset, demo.end());
}

class Stage : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vortag-stage-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    for (const auto& entry : fs::directory_iterator(std::getenv("VORTAG_GAMEDIR")))
      if (entry.path().extension() != ".tga") fs::copy_file(entry.path(), folder / entry.path().filename());
    // The title's and the editor's files mark disks 2 and 3; until the front
    // end brings them, empty markers stand in.
    for (const char* marker : {"zrtitl", "tedit"})
      if (!markerpresent(marker)) std::ofstream(folder / (std::string(marker) + ".res"));
    hook() = {};
  }
  void TearDown() override {
    machine.reset();
    hook() = {};
    if (!std::getenv("KEEP")) fs::remove_all(folder); else std::fprintf(stderr, "%s\n", folder.c_str());
  }

  // A fresh machine in the folder with the script, on the stage. Every frame
  // of the race calls the hook as it copies the view to the screen.
  void boot(const keyscript& script, const racestage::options& o = {}) {
    machine.reset();
    std::ofstream(folder / "script.txt") << script.text();
    pc::machineoptions options;
    options.gamedir = folder;
    options.script = (folder / "script.txt").string();
    options.mirrortext = false;
    options.shots = folder;
    machine = std::make_unique<pc::scopedmachine>(options);
    hooked = mcga::table;
    hooked.putshapeclippos = [](pc::farptr page) {
      if (hook()) hook()();
      mcga::table.putshapeclippos(page);
    };
    driver::current = &hooked;
    ASSERT_EQ(racestage::start(0, nullptr, o), "");
  }

  static std::function<void()>& hook() {
    static std::function<void()> f;
    return f;
  }

  // What each frame showed, at its time in hundredths of a second.
  struct frame {
    int time;
    uint16_t tick;
    uint32_t hash;
    uint8_t racestate, raceover, clock;
    int32_t x, y, z;  // the player's car in world units
    bool racing() const { return racestate == race::racetimer::driving && clock && !raceover; }
  };
  static frame thisframe() {
    const race::simstate& s = race::simulation::state();
    const race::racetimer::raceflags& f = race::racetimer::flags();
    return {static_cast<int>(pc::clockticks() * 100 / pc::timerinputhz), s.stats.tick, raceharness::statehash(s),
            f.racestate, f.raceover, s.clock, s.player.x >> 6, s.player.y >> 6, s.player.z >> 6};
  }
  // Every frame into `frames`; with `slow`, each frame while racing also
  // takes that many timer ticks.
  void recordframes(int slow = 0) {
    hook() = [this, slow] {
      frames.push_back(thisframe());
      if (frames.back().racing())
        for (int i = 0; i < slow; ++i) pc::idle();
    };
  }
  // The last frame drawn at or before the time.
  frame shownat(int time) const {
    frame last{};
    for (const frame& f : frames)
      if (f.time <= time) last = f;
    return last;
  }
  std::vector<frame> racingframes() const {
    std::vector<frame> r;
    for (const frame& f : frames)
      if (f.racing()) r.push_back(f);
    return r;
  }
  std::vector<frame> frames;

  bool markerpresent(const char* marker) const {
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().stem() == marker) return true;
    return false;
  }

  fs::path folder;
  std::unique_ptr<pc::scopedmachine> machine;
  driver::entries hooked{};
};

}  // namespace stagetest
