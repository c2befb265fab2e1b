// The engine sounds through the recording driver: a handle's set-up, the
// Doppler shift and loudness by distance, the glide, the tone and the
// effects that stop it, and a short replay heard from the chase camera.
#include "race/enginesounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/music.h"
#include "engine/sequencer.h"
#include "engine/sounddriver.h"
#include "engine/soundfiles.h"
#include "engine/timer.h"
#include "platform/sound/drivers.h"
#include "platform/sound/recording.h"
#include "race/racetimer.h"
#include "race/simulation.h"
#include "tests/support/fatalerror.h"
#include "tests/support/soundfixture.h"
#include "tests/race/harness.h"
#include "tests/support/samplegame.h"

namespace {

namespace es = race::enginesounds;
namespace sound = engine::sound;
using soundtest::bytes;
using soundtest::named;

// A bank with the engine's tone (pitch: speed / 40 + 32 Hz) and an effects
// file with every sound the engine plays.
class Engines : public soundtest::SoundFolder {
 protected:
  void SetUp() override {
    loaddriver();
    soundtest::instrumentshape tone;
    bytes engi = soundtest::instrument(tone);
    engi[pc::sound::instrument::pitchdivisor] = 40;
    engi[pc::sound::instrument::pitchbase] = 2;
    named effects;
    for (const char* name : {"STAR", "STOP", "BLOW", "CRAS", "PLOV", "PLO2", "BUMP", "SCRA"})
      effects.push_back({name, soundtest::soundentry(soundtest::header({"ENGI"}, {"TRK1"}),
                                                     {{"TRK1", {0, 0xDC, 0, 0, 50, 20, 20, 0xD9}}})});
    bank = place("eng1.vce", soundtest::directory({{"ENGI", engi}}));
    file = place("eng.sfx", soundtest::directory(effects));
    es::initenginesounds();
    es::clearsoundstate();
  }
  void TearDown() override { es::freeenginesounds(); }
  int16_t engine() {
    const int16_t h = es::InitEngine(es::carengine(), bank, file);
    es::setcarhandle(0, h);
    return h;
  }
  static const es::enginehandle& handle(int16_t h) { return es::handle(h); }
};

TEST_F(Engines, AHandleTakesItsChannelAndTheBaseSpeedsPitch) {
  const int16_t h = engine();
  EXPECT_EQ(h, 0);
  EXPECT_EQ(handle(h).channel, 16);
  EXPECT_EQ(sound::channelrecords()[16].priority, 127);
  EXPECT_EQ(handle(h).targetpitch, 500 / 40 + 32);
  EXPECT_EQ(handle(h).engine.resolved, 1);
  EXPECT_EQ(es::enginepitch(h, 8000), 8000 / 40 + 32);
  EXPECT_EQ(engine(), 1);  // the next free handle, and the next channel
  EXPECT_EQ(handle(1).channel, 17);
}

TEST_F(Engines, ATwentySixthHandleIsFatal) {
  for (int i = 0; i < es::handlecount; ++i) engine();
  EXPECT_FATAL(engine(), "InitEngine: All handles used.");
}

TEST_F(Engines, ABankWithoutTheEnginesToneIsFatal) {
  bank = place("none.vce", soundtest::directory({{"XXXX", soundtest::instrument({})}}));
  EXPECT_FATAL(engine(), "ENGI SOUND NOT FOUND");
}

struct dopplercase {
  const char* what;
  int16_t before, now;  // distance along x a record ago and now
  uint16_t interrupts;
  uint8_t volume;
  uint16_t pitch;  // of engine speed 4000: 132 Hz standing
};
class Doppler : public Engines, public ::testing::WithParamInterface<dopplercase> {};

TEST_P(Doppler, LoudnessFollowsDistanceAndPitchTheApproach) {
  const dopplercase& c = GetParam();
  const int16_t h = engine();
  es::enginedoppler(h, 4000, {c.before, 0, 0}, {c.now, 0, 0}, c.interrupts);
  EXPECT_EQ(handle(h).targetvolume, c.volume) << c.what;
  EXPECT_EQ(handle(h).targetpitch, c.pitch) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cars, Doppler,
    ::testing::Values(dopplercase{"standing beside the camera", 0, 0, 5, 127, 132},
                      dopplercase{"standing half the hearing distance off", 3000, 3000, 5, 64, 132},
                      dopplercase{"approaching at 600 a second", 3030, 3000, 5, 60, 146},
                      dopplercase{"leaving at 600 a second", 2970, 3000, 5, 64, 120},
                      dopplercase{"the same approach at 10 ticks a second", 3060, 3000, 10, 60, 146},
                      dopplercase{"a jump of a replay seek is no sonic boom", 9000, 100, 5, 118, 528},
                      dopplercase{"too far to hear: silent, the pitch kept", 7000, 6500, 5, 0, 44}));

TEST_F(Engines, TheGlideSendsVolumeAndPitchAsTheyChangeAndOnlyThen) {
  const int16_t h = engine();
  es::startenginetone(h);
  es::enginedoppler(h, 4000, {0, 0, 0}, {0, 0, 0}, 5);
  calls();
  for (int t = 0; t < 40; ++t) es::enginesoundtick();
  // The glide settles a step short of its target, as its shifts round down.
  EXPECT_EQ(handle(h).lastvolume, 126);
  EXPECT_EQ(handle(h).lastpitch, 131);
  calls();
  es::enginesoundtick();
  EXPECT_TRUE(calls().empty());  // settled: nothing to send
}

TEST_F(Engines, WithAMidiDeviceTheGlideRunsEverySecondInterrupt) {
  sound::unloadsounddriver();
  loaddriver(0x90);
  const int16_t h = engine();
  es::enginedoppler(h, 4000, {0, 0, 0}, {0, 0, 0}, 5);
  es::enginesoundtick();
  es::enginesoundtick();
  const int16_t once = handle(h).smoothedvolume;
  es::enginesoundtick();
  es::enginesoundtick();
  EXPECT_EQ(once, (16 * 127) >> 3);
  EXPECT_GT(handle(h).smoothedvolume, once);
}

TEST_F(Engines, TheToneIsAFrequencyNoteAndACrashEndsIt) {
  const int16_t h = engine();
  calls();
  es::startenginetone(h);
  std::vector<std::string> log = calls();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[1], "36 frequency 0 44 v0");
  EXPECT_EQ(log[2].substr(0, 22), "9 noteon 0 -1 0 v0 c16");
  es::playcrashsound(h);
  EXPECT_EQ(handle(h).tonerunning, 0);
  EXPECT_EQ(handle(h).extrachannel, 17);
  EXPECT_FALSE(sound::channelrecords()[17].position.isnull());
  es::playbumpsound(h);  // a bump leaves the tone as it is
  EXPECT_EQ(handle(h).extrachannel, 18);
}

TEST_F(Engines, SlidesFollowTheCarsFlagsOneAtATime) {
  engine();
  race::simulation::state().player.flags = 1 | 2;
  es::updatecarsounds();
  EXPECT_EQ(es::carsoundstate(0), es::tonebit | es::slidebit);
  race::simulation::state().player.flags = 1 | 4;
  es::updatecarsounds();  // the tarmac slide stops; the other starts a tick later
  EXPECT_EQ(es::carsoundstate(0), es::tonebit);
  es::updatecarsounds();
  EXPECT_EQ(es::carsoundstate(0), es::tonebit | es::slide2bit);
  race::simulation::state().player.flags = 0;
  es::updatecarsounds();
  EXPECT_EQ(es::carsoundstate(0), 0);
  EXPECT_EQ(es::handle(0).tonerunning, 0);
}

// The demo replay simulated as the race loop does, with the race timer's
// sound feed, the engine sounds' glide and the sequencer on every interrupt.
class ReplaySounds : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "vortag-engines-XXXXXX").string();
    folder = ::mkdtemp(pattern.data());
    for (const auto& entry : std::filesystem::directory_iterator(testsupport::gamedir()))
      if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
    std::ofstream(folder / "rec1.drv") << pc::sound::driverfile("rec1");
    pc::machineoptions options;
    options.gamedir = folder;
    options.mirrortext = false;
    machine = std::make_unique<pc::scopedmachine>(options);
    pc::sound::recording::calls().clear();
  }
  void TearDown() override {
    es::freeenginesounds();
    sound::unloadsounddriver();
    machine.reset();
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
  std::unique_ptr<pc::scopedmachine> machine;
};

TEST_F(ReplaySounds, TheEnginesPitchFollowsTheCarThroughTheDemo) {
  ASSERT_EQ(raceharness::prepare("default"), "");
  pc::sound::recording::setinitresult(8);
  ASSERT_EQ(sound::loadsounddriver("rec1", 0, 0), 0);
  const pc::farptr bank = sound::loadvoices("eng1"), effects = sound::loadsfx("eng");
  es::initenginesounds();
  es::clearsoundstate();
  const int16_t h = es::InitEngine(es::carengine(), bank, effects);
  es::setcarhandle(0, h);
  es::setlistener(1, 0, 0);  // the chase camera
  pc::sound::recording::calls().clear();
  std::vector<int> pitches;  // sent to the tone's voice
  int volumes = 0;
  std::vector<double> deviations;
  const uint16_t ticks = std::min<uint16_t>(race::racetimer::recordedlength(), 600);
  while (race::simulation::state().stats.tick < ticks) {
    for (int i = 0; i < 5; ++i) {
      race::racetimer::racetimer();
      es::enginesoundtick();
      sound::soundtick();
    }
    while (race::simulation::state().stats.tick < race::racetimer::flags().inputposition)
      race::simulation::simulatetick();
    for (const auto& c : pc::sound::recording::calls()) {
      if (c.entry == 36) pitches.push_back(c.words[1]);
      volumes += c.entry == 18;
    }
    pc::sound::recording::calls().clear();
    if (es::handle(h).tonerunning && race::simulation::state().stats.tick > 40) {
      const double wanted = es::enginepitch(h, race::simulation::state().player.enginespeed);
      deviations.push_back(std::abs(es::handle(h).targetpitch - wanted) / wanted);
    }
  }
  ASSERT_FALSE(pitches.empty());
  EXPECT_EQ(pitches.front(), es::enginepitch(h, 500));  // the tone starts at the base speed
  EXPECT_GT(*std::max_element(pitches.begin(), pitches.end()), es::enginepitch(h, 3000));
  // The queue plays a tick late and a chase camera keeps about its
  // distance: the pitch follows the engine but for the moments of a shift.
  ASSERT_GT(deviations.size(), 100u);
  std::sort(deviations.begin(), deviations.end());
  EXPECT_LT(deviations[deviations.size() / 2], 0.05);
  EXPECT_LT(deviations[deviations.size() * 9 / 10], 0.15);
  EXPECT_GT(volumes, 10);
}

}  // namespace
