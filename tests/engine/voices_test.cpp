// Voices and envelopes: the phases an instrument's envelope goes through,
// the sustain controller, drums, who gets a voice, and the engine tone's
// direct voice calls.
#include "tests/support/soundfixture.h"

namespace {

using soundtest::instrumentshape;
using soundtest::SoundFolder;
namespace sound = engine::sound;
namespace ins = pc::sound::instrument;

class Voices : public SoundFolder {
 protected:
  // One instrument on channels 0 to 3 and 16.
  void setup(const instrumentshape& shape, uint8_t voices = 8) {
    loaddriver(voices);
    bank = place("test.vce", soundtest::directory({{"INST", soundtest::instrument(shape)}}));
    for (int c : {0, 1, 2, 3, 16}) sound::setinstrument(c, sound::soundlookup(bank, "INST"));
    calls();
  }
  static int16_t note(int channel, uint32_t duration, uint8_t code = 60) {
    sound::trackevent e;
    e.code = code;
    e.first = 100;
    e.second = duration;
    return sound::startnote(e, channel);
  }
  static const pc::sound::voicerecord& voice(int v) { return sound::voicerecords()[v]; }
};

struct phasecase {
  const char* what;
  instrumentshape shape;
  std::vector<uint8_t> phases;  // after each tick
  std::vector<int16_t> levels;
};

class Envelopes : public Voices, public ::testing::WithParamInterface<phasecase> {};

TEST_P(Envelopes, StepThroughThesePhases) {
  const phasecase& c = GetParam();
  setup(c.shape);
  ASSERT_EQ(note(16, 1000), 0);
  std::vector<uint8_t> phases;
  std::vector<int16_t> levels;
  for (size_t t = 0; t < c.phases.size(); ++t) {
    sound::envelopestep();
    phases.push_back(voice(0).phase);
    levels.push_back(voice(0).level);
  }
  EXPECT_EQ(phases, c.phases) << c.what;
  EXPECT_EQ(levels, c.levels) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Envelopes,
    ::testing::Values(
        phasecase{"sustain at the peak goes from attack straight to held",
                  {0, 1000, 400, 50, 1000, 100}, {1, 1, 3, 3}, {400, 800, 1000, 1000}},
        phasecase{"a decay to the sustain level, then held",
                  {0, 1000, 1000, 300, 500, 100}, {2, 3, 3, 3}, {700, 500, 500, 500}},
        phasecase{"a sustain level of 0 releases as the decay ends, while the note is on",
                  {0, 1000, 1000, 600, 0, 300}, {2, 0, 0}, {400, 0, 0}},
        phasecase{"one tick may pass through every phase", {0, 100, 500, 500, 0, 500}, {0}, {0}}));

TEST_F(Voices, AVoiceFreedByItsReleaseTellsTheDriver) {
  setup({0, 100, 500, 500, 0, 500});
  note(16, 1000);
  calls();
  sound::envelopestep();
  EXPECT_EQ(voice(0).state, pc::sound::voicefree);
  std::vector<std::string> log = calls();
  EXPECT_EQ(log[0], "15 voiceoff 0 v0");
}

TEST_F(Voices, TheSustainControllerHoldsAnEndedNoteUntilItGoesOff) {
  setup({0, 1000, 1000, 0, 1000, 200});
  sound::controller(0, 64, 127);
  note(0, 2);
  for (int t = 0; t < 3; ++t) sound::voicetimers();
  EXPECT_EQ(voice(0).state, pc::sound::voiceended);
  EXPECT_EQ(voice(0).phase, pc::sound::phaseheld);
  sound::controller(0, 64, 0);
  EXPECT_EQ(voice(0).phase, pc::sound::phaserelease);
}

TEST_F(Voices, ADrumKitChannelPlaysTheDrumOfTheNoteNumber) {
  loaddriver();
  instrumentshape kit;
  kit.kind = ins::drumkit;
  soundtest::named instruments{{"KIT", soundtest::instrument(kit)}};
  for (const char* drum : {"BASD", "SNAR", "TOMM", "RIDE", "CRSH", "CHHT", "OHHT"})
    instruments.emplace_back(drum, soundtest::instrument({}));
  // Drums are taken from the bank of the last preparation.
  pc::farptr hdr = prepare(instruments,
                           {{"SONG", soundtest::soundentry(soundtest::header({"KIT"}, {"TRK1"}),
                                                           {{"TRK1", {0, 0xD9}}})}},
                           "SONG");
  ASSERT_FALSE(hdr.isnull());
  sound::setinstrument(2, sound::soundlookup(bank, "KIT"));
  const std::pair<uint8_t, const char*> drums[] = {{24, "BASD"}, {25, "TOMM"}, {26, "SNAR"}, {30, "CHHT"},
                                                   {32, "OHHT"}, {34, "OHHT"}, {37, "RIDE"}, {39, "CRSH"},
                                                   {60, "TOMM"}};
  for (auto [number, drum] : drums) {
    pc::sound::recording::calls().clear();
    ASSERT_GE(note(2, 5, number), 0);
    const auto& noteon = pc::sound::recording::calls().back();
    EXPECT_EQ(noteon.entry, 9);
    EXPECT_EQ(noteon.far, sound::soundlookup(bank, drum)) << int{number};
    sound::voicetimers();  // no voice stays young enough to be kept
  }
}

TEST_F(Voices, AVoiceStartedThisTickIsNeverTakenOver) {
  setup({}, 1);
  EXPECT_EQ(note(0, 10), 0);
  EXPECT_EQ(note(1, 10), -1);
  sound::voicetimers();  // now a tick old
  EXPECT_EQ(note(1, 10), 0);
  std::vector<std::string> log = calls();
  EXPECT_EQ(log[log.size() - 3], "12 noteoff 0 v0");
  EXPECT_EQ(log[log.size() - 2], "15 voiceoff 0 v0");
}

TEST_F(Voices, AChannelOfLowerPriorityCannotTakeAVoiceOfHigherPriority) {
  setup({}, 1);
  sound::reservesfxchannel(16, 100);
  EXPECT_EQ(note(16, 10), 0);
  sound::voicetimers();
  sound::envelopestep();
  EXPECT_EQ(note(0, 10), -1);  // channel 0 has priority 0
}

TEST_F(Voices, AVoiceMaskOfZeroGetsNoVoice) {
  instrumentshape silent;
  silent.mask = 0;
  setup(silent);
  EXPECT_EQ(note(0, 10), -1);
}

TEST_F(Voices, AtItsVoiceLimitAChannelReusesOnlyItsOwnVoices) {
  setup({}, 4);
  EXPECT_EQ(note(1, 100), 0);
  EXPECT_EQ(note(1, 100), 1);
  EXPECT_EQ(note(2, 100), 2);
  sound::voicetimers();
  pc::sound::channelrecord* ch = const_cast<pc::sound::channelrecord*>(sound::channelrecords() + 2);
  ch->voicelimit = 1;
  EXPECT_EQ(note(2, 100), 2);  // its own, though voice 3 is free
}

TEST_F(Voices, TheEngineToneIsAFrequencyModeNoteEndedTwoTicksAfterEndvoice) {
  setup({});
  const int16_t v = sound::playtone(440, 16);
  ASSERT_EQ(v, 0);
  std::vector<std::string> log = calls();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1], "36 frequency 0 440 v0");
  EXPECT_EQ(log[2].substr(0, 22), "9 noteon 0 -1 0 v0 c16");
  sound::setvoicepitch(v, 500);
  EXPECT_EQ(calls(), std::vector<std::string>{"36 frequency 0 500 v0"});
  sound::endvoice(v);
  sound::envelopestep();
  EXPECT_EQ(voice(0).state, pc::sound::voiceon);
  calls();
  sound::envelopestep();
  EXPECT_EQ(calls()[0], "12 noteoff 0 v0");
  EXPECT_EQ(sound::endvoice(9), nullptr);  // no such voice
}

TEST_F(Voices, SilencingClearsTheChannelsVoices) {
  setup({});
  note(0, 100);
  note(1, 100);
  sound::silencechannels(0, 0);
  EXPECT_EQ(voice(0).state, pc::sound::voicefree);
  EXPECT_EQ(voice(0).owner, 255);
  EXPECT_EQ(voice(1).state, pc::sound::voiceon);
  EXPECT_EQ(sound::channelrecords()[0].voicesused, 0);
}

TEST_F(Voices, WithAMidiDeviceTheVoiceNumberIsTheMidiChannel) {
  loaddriver(0x90);
  instrumentshape drums;
  drums.midichannel = 10;
  bank = place("test.vce", soundtest::directory({{"INST", soundtest::instrument({})},
                                                  {"DRUM", soundtest::instrument(drums)}}));
  sound::setinstrument(3, sound::soundlookup(bank, "INST"));
  sound::setinstrument(5, sound::soundlookup(bank, "DRUM"));
  calls();
  note(3, 10);
  note(5, 10);
  sound::silencechannels(3, 3);
  std::vector<std::string> log = calls();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].substr(0, 18), "9 noteon 4 60 100 ");
  EXPECT_EQ(log[1].substr(0, 19), "9 noteon 10 60 100 ");
  EXPECT_EQ(log[2], "30 silence 4");
}

}  // namespace
