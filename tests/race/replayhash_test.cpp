// A replay recorded by another copy of the game must play back the same
// here. These races were recorded once and their states hashed after every
// tick: the ring race, the demo, and varied driving on every sample track at
// both rates, alone and against two computer drivers. A faster or tidier
// simulation must give every hash again. The values change only when the
// sample tracks, cars or ground planes do; KEEP=1 keeps the replay files, for
// race_harness to print them tick by tick.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/gamesetup.h"
#include "race/racetimer.h"
#include "race/replayfile.h"
#include "tests/race/harness.h"
#include "tests/support/keyscript.h"
#include "tests/support/machinestage.h"
#include "tests/support/racesetup.h"

namespace {

namespace fs = std::filesystem;
namespace gs = frontend::gamesetup;
namespace timer = race::racetimer;

// FNV-1a over the states' hashes, tick by tick.
struct hashchain {
  uint32_t value = 2166136261u;
  uint32_t ticks = 0;
  void add(uint32_t h) {
    for (int i = 0; i < 4; ++i) value = (value ^ ((h >> (8 * i)) & 0xff)) * 16777619u;
    ++ticks;
  }
};

std::string hex(uint32_t v) {
  char text[12];
  std::snprintf(text, sizeof text, "0x%08x", v);
  return text;
}

// A driver who follows the arrows: steers towards the next waypoint of the
// route, brakes into sharp turns, and now and then (a throw of the seed every
// 13 ticks) does something else for 13 ticks, which puts the car into walls,
// spins and off the road. With a manual gearbox it shifts by the engine speed.
struct driver {
  uint32_t seed;
  bool manual;
  uint8_t wild = 0;
  uint8_t wildmove = 0;

  uint8_t next(const race::carstate& car, uint16_t tick) {
    static constexpr uint8_t moves[] = {
        0, timer::brake, timer::brake | timer::steerleft, timer::accelerate | timer::steerleft,
        timer::accelerate | timer::steerright, timer::steerright, timer::accelerate, timer::brake | timer::steerright,
    };
    if (tick % 13 == 0) {
      seed = seed * 1103515245u + 12345u;
      if (((seed >> 16) & 7) == 0) wild = 13, wildmove = moves[(seed >> 20) % std::size(moves)];
    }
    uint8_t move = timer::accelerate;
    const int heading = car.waypointheading & 1023;  // 0 ahead, 256 to the left
    if (heading > 6 && heading < 512) move |= timer::steerleft;
    if (heading >= 512 && heading < 1018) move |= timer::steerright;
    if (heading > 96 && heading < 928 && car.roadspeed > 4000) move = static_cast<uint8_t>((move & ~timer::accelerate) | timer::brake);
    if (manual && car.enginespeed > 6200) move |= timer::shiftup;
    if (manual && (car.enginespeed < 2200 || car.gear == 0)) move |= (car.gear == 0 ? timer::shiftup : timer::shiftdown);
    if (wild) --wild, move = wildmove;
    return move;
  }
};

struct sample {
  const char* track;
  const char* car;
  bool manual;
  // Rates 20 and 10; for each: alone, against driver 2, against driver 5.
  std::array<uint32_t, 6> hashes;
};

const sample samples[] = {
    {"DEFAULT", "COUN", false, {0x18c313bb, 0x54a1bc80, 0x2f22d1e8, 0xcd420079, 0x0fcd933a, 0xe06abb45}},
    {"CITY", "FLEA", true, {0x82871214, 0xf8882888, 0xed947f57, 0xc7bd8865, 0x668aef5d, 0x9b2f0370}},
    {"DAREDEVL", "BULL", false, {0xd131b41d, 0x99275f32, 0xdd02f00f, 0x80663038, 0x6c918c9e, 0xaa2cd030}},
    {"HIGHLAND", "MULE", true, {0x3a147c5a, 0x34227b6b, 0x1713dcf6, 0xf8e47d58, 0xffd23caf, 0x7b090b82}},
    {"ICEPIPE", "COUN", true, {0x0c6c8298, 0x14e24ac9, 0x6d1d7ce1, 0x23c69d10, 0x29b7e49d, 0x258624b4}},
    {"LAKESIDE", "FLEA", false, {0xf548d41d, 0xb6466267, 0x88583931, 0xb785ff46, 0xe474c17c, 0x9c4a118c}},
};
constexpr uint8_t rates[] = {20, 10};
constexpr uint8_t drivers[] = {0, 2, 5};
constexpr const char* drivercars[] = {"", "", "BULL", "", "", "MULE"};

class ReplayHashes : public testsupport::MachineStage {
 protected:
  ReplayHashes() : MachineStage("replays") {
    for (const auto& entry : fs::directory_iterator(testsupport::gamedir()))
      if (entry.path().extension() != ".tga") fs::copy_file(entry.path(), work / entry.path().filename());
  }

  // Writes the replay `name` of the demo's setup with these changes.
  void record(const std::string& name, const sample& s, uint8_t rate, uint8_t driver, const std::vector<uint8_t>& log) {
    std::vector<uint8_t> file = testsupport::demofile();
    ASSERT_GE(file.size(), race::replayfile::logoffset);
    gs::gamesetup setup;
    std::memcpy(&setup, file.data(), sizeof setup);
    std::memcpy(setup.playercar, s.car, gs::carid);
    setup.playergearbox = s.manual ? 0 : 1;
    setup.opponent = driver;
    if (driver) std::memcpy(setup.opponentcar, drivercars[driver], gs::carid);
    std::memset(setup.trackname, 0, sizeof setup.trackname);
    std::memcpy(setup.trackname, s.track, std::strlen(s.track));
    setup.tickrate = rate;
    setup.tickcount = static_cast<uint16_t>(log.size());
    std::ifstream in(work / (std::string(s.track) + ".trk"), std::ios::binary);
    std::vector<uint8_t> track(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(track.size(), race::replayfile::trackbytes) << s.track;
    file.resize(race::replayfile::logoffset);
    std::memcpy(file.data(), &setup, sizeof setup);
    std::memcpy(file.data() + race::replayfile::headerbytes, track.data(), track.size());
    file.insert(file.end(), log.begin(), log.end());
    std::ofstream(work / (name + ".rpl"), std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                                    static_cast<std::streamsize>(file.size()));
  }

  // Drives the race of the replay `name` with `d`, tick by tick, as the game
  // records one, and keeps the inputs in the file.
  void drive(const std::string& name, driver d) {
    std::vector<uint8_t> log;
    {
      pc::machineoptions o;
      o.gamedir = work;
      o.mirrortext = false;
      pc::scopedmachine machine(o);
      ASSERT_EQ(raceharness::prepare(name.c_str()), "") << name;
      const pc::farptr inputs = timer::inputlog();
      for (uint16_t t = 0; t < timer::recordedlength(); ++t) {
        pc::poke8(inputs + t, d.next(race::simulation::state().player, t));
        race::simulation::simulatetick();
        log.push_back(pc::peek8(inputs + t));
      }
    }
    std::fstream file(work / (name + ".rpl"), std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(race::replayfile::logoffset);
    file.write(reinterpret_cast<const char*>(log.data()), static_cast<std::streamsize>(log.size()));
  }

  // Plays the replay `name` of `folder` on a fresh machine.
  static hashchain play(const fs::path& folder, const std::string& name) {
    pc::machineoptions o;
    o.gamedir = folder;
    o.mirrortext = false;
    pc::scopedmachine machine(o);
    hashchain chain;
    const std::string problem = raceharness::prepare(name.c_str());
    EXPECT_EQ(problem, "") << name;
    if (!problem.empty()) return chain;
    for (uint32_t h : raceharness::run()) chain.add(h);
    return chain;
  }
};

TEST_F(ReplayHashes, EverySampleTrackAtBothRatesAloneAndAgainstDrivers) {
  uint32_t seed = 1;
  for (const sample& s : samples) {
    std::string found;
    for (size_t r = 0; r < std::size(rates); ++r) {
      for (size_t d = 0; d < std::size(drivers); ++d) {
        const std::string name = std::string(s.track).substr(0, 5) + std::to_string(rates[r]) + std::to_string(drivers[d]);
        const auto ticks = static_cast<uint16_t>(150 * rates[r]);
        record(name, s, rates[r], drivers[d], std::vector<uint8_t>(ticks));
        drive(name, driver{seed++, s.manual});
        const hashchain chain = play(work, name);
        EXPECT_EQ(chain.ticks, ticks) << name;
        EXPECT_EQ(chain.value, s.hashes[r * 3 + d]) << name << " plays back otherwise";
        found += (found.empty() ? "" : ", ") + hex(chain.value);
      }
    }
    if (::testing::Test::HasFailure())
      std::printf("{\"%s\", \"%s\", %s, {%s}},\n", s.track, s.car, s.manual ? "true" : "false", found.c_str());
  }
}

TEST_F(ReplayHashes, TheDemo) {
  const hashchain chain = play(testsupport::gamedir(), "default");
  EXPECT_GT(chain.ticks, 1000u);
  EXPECT_EQ(chain.value, 0xdb8bc826u) << "the demo plays back otherwise: " << hex(chain.value);
}

// The ring race of the benchmark, with its throttle, steering and braking,
// for the longest log a race keeps.
TEST(ReplayRing, AtBothRatesAloneAndAgainstTheOpponent) {
  struct ring {
    uint8_t rate, opponent;
    uint32_t hash;
  };
  const ring rings[] = {{20, 0, 0x4711971e}, {20, 1, 0x7051a005}, {10, 0, 0xa08051d0}, {10, 1, 0x5aeefbea}};
  for (const ring& r : rings) {
    racesim::racesetup race;
    race.record(race::replayfile::maxticks, r.rate, r.opponent);
    hashchain chain;
    while (race::simulation::state().stats.tick < race::replayfile::maxticks) {
      race::simulation::simulatetick();
      chain.add(raceharness::statehash(race::simulation::state()));
    }
    EXPECT_EQ(chain.value, r.hash) << "rate " << int(r.rate) << ", opponent " << int(r.opponent) << ": "
                                   << hex(chain.value);
  }
}

}  // namespace
