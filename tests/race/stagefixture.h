// Races driven headless on the race stage: a copy of the sample game folder
// for each test, a script of keys at their times, the MCGA build with a hook
// on every frame (its copy of the view to the screen), and the demo replay's
// inputs turned into held keys, which drive one lap of DEFAULT to the finish.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "drivers/ega/ega.h"
#include "drivers/mcga/mcga.h"
#include "frontend/gamesetup.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "race/racetimer.h"
#include "race/replayfile.h"
#include "race/replayrace.h"
#include "race/simulation.h"
#include "tests/race/harness.h"
#include "tests/support/keyscript.h"
#include "tests/support/machinestage.h"
#include "tests/support/samplegame.h"
#include "tools/racestage.h"

namespace stagetest {

namespace fs = std::filesystem;
using bytes = std::vector<uint8_t>;

inline bytes readbytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return bytes(std::istreambuf_iterator<char>(in), {});
}

using testsupport::demofile;
using testsupport::demolog;
using testsupport::keyscript;

// The stage's default race with a computer opponent (1..6).
inline racestage::options against(uint8_t opponent) {
  racestage::options o;
  o.opponent = opponent;
  return o;
}

// The game folder is the test's own copy of the sample one, without the
// editor's atlas, which the race never reads.
class Stage : public testsupport::MachineStage {
 protected:
  Stage() : MachineStage("race"), folder(work / "game") {
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(testsupport::gamedir()))
      if (entry.path().extension() != ".tga") fs::copy_file(entry.path(), folder / entry.path().filename());
    hook() = {};
  }
  // The program puts back what it installed while the hooked build lives.
  ~Stage() override {
    finish();
    hook() = {};
  }

  // A fresh machine in the folder with the script, on the stage, in the
  // MCGA build or another. Every frame of the race calls the hook as it
  // copies the view to the screen, or in a two-page build as it flips.
  void boot(const keyscript& script, const racestage::options& o = {}, const driver::entries& build = mcga::table) {
    bootmachine(script.text(), folder);
    built() = &build;
    hooked = build;
    hooked.putshapeclippos = [](pc::farptr page) {
      if (hook()) hook()();
      built()->putshapeclippos(page);
    };
    hooked.flippage = [] {
      if (hook()) hook()();
      built()->flippage();
    };
    driver::current = &hooked;
    ASSERT_EQ(racestage::start(0, nullptr, o), "");
  }

  static std::function<void()>& hook() {
    static std::function<void()> f;
    return f;
  }
  static const driver::entries*& built() {
    static const driver::entries* b = nullptr;
    return b;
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

  // The state hash of every tick of a replay of the folder, from the
  // replay's own simulation in a machine of its own (the stage's machine
  // ends first); tick 0 is the reset's state.
  std::map<uint16_t, uint32_t> replayedhashes(const char* name) {
    finish();
    pc::machineoptions options;
    options.gamedir = folder;
    options.mirrortext = false;
    pc::scopedmachine replaying(options);
    race::replayrace::reserveblocks();
    std::map<uint16_t, uint32_t> byticks;
    EXPECT_EQ(race::replayrace::prepare(nullptr, name), "");
    byticks[0] = raceharness::statehash(race::simulation::state());
    while (race::replayrace::playtick()) byticks[race::simulation::state().stats.tick] = raceharness::statehash(race::simulation::state());
    return byticks;
  }
  // Every shown frame's state is the replay's at that tick.
  void expectreplayed(const char* name, const std::vector<frame>& shown) {
    const std::map<uint16_t, uint32_t> byticks = replayedhashes(name);
    ASSERT_FALSE(shown.empty());
    for (const frame& f : shown) {
      ASSERT_TRUE(byticks.count(f.tick)) << "tick " << f.tick << " is past the replay";
      ASSERT_EQ(byticks.at(f.tick), f.hash) << "tick " << f.tick;
    }
  }

  const fs::path folder;
  driver::entries hooked{};
};

}  // namespace stagetest
