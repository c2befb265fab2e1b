// Voices and envelopes: the phases an instrument's envelope goes through,
// the sustain controller, drums, who gets a voice, and the engine tone's
// direct voice calls.
#include "tests/support/soundfixture.h"

#include <algorithm>

namespace {

using soundtest::instrumentshape;
using soundtest::SoundFolder;
namespace sound = engine::sound;
namespace ins = pc::sound::instrument;

// Tests here call startnote, voicetimers and envelopestep directly instead of whole sound ticks,
// so each can age a voice or move its envelope separately.
class Voices : public SoundFolder {
 protected:
  // One instrument on channels 0 to 3 and 16.
  void setup(const instrumentshape& shape, uint8_t voices = 8) {
    // The driver's start-up result serves as the number of voices, so a test can make them scarce:
    // with 1, a second note has to take over voice 0 or fail.
    loaddriver(voices);
    bank = place("test.vce", soundtest::directory({{"INST", soundtest::instrument(shape)}}));
    for (int c : {0, 1, 2, 3, 16}) sound::setinstrument(c, sound::soundlookup(bank, "INST"));
    // Forgets the calls made by the set-up, so that a test's log starts with its own notes.
    calls();
  }
  // Builds the note event by hand, without a track. The result is the voice number, or -1 when the
  // note got no voice.
  static int16_t note(int channel, uint32_t duration, uint8_t code = 60) {
    sound::trackevent e;
    e.code = code;
    e.first = 100;
    e.second = duration;
    return sound::startnote(e, channel);
  }
  static const pc::sound::voicerecord& voice(int v) { return sound::voicerecords()[v]; }
};

// In the expected phases 1 is attack, 2 decay, 3 held and 0 release. The shapes list start, peak,
// attack, decay, sustain and release in that order.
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
    // Only the envelope moves here. The note's time is not counted down, so a release in the
    // results comes from the envelope itself.
    sound::envelopestep();
    phases.push_back(voice(0).phase);
    levels.push_back(voice(0).level);
  }
  EXPECT_EQ(phases, c.phases) << c.what;
  EXPECT_EQ(levels, c.levels) << c.what;
}

// A step that reaches its goal goes on into the next phase within the same tick. In the second
// shape the level jumps to 1000 and loses 300 at once, giving 700 in phase 2; the next 300 would
// pass the sustain level, so it stops at 500 and is held. In the third, 1000 - 600 = 400, then the
// decay reaches 0 and the phase is 0 though the note is still on.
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

// The pitch offset and the value after each tick, from the note's start.
struct modulationcase {
  const char* what;
  instrumentshape shape;
  std::vector<int16_t> offsets;
  std::vector<uint8_t> values;
};

// The default duration is longer than any case runs, so the movement stops only where a case gives
// its own.
instrumentshape vibrato(uint8_t interval, uint8_t mode, uint16_t depth, uint16_t delay = 0,
                        uint16_t duration = 0x7FFF) {
  instrumentshape s;
  s.vibrato = true;
  s.pitchinterval = interval;
  s.pitchmode = mode;
  s.pitchdepth = depth;
  s.pitchdelay = delay;
  s.pitchduration = duration;
  return s;
}

instrumentshape cycle(uint8_t interval, uint16_t delay = 0, uint16_t duration = 0x7FFF) {
  instrumentshape s;
  s.cycle = true;
  s.valueinterval = interval;
  s.valuedelay = delay;
  s.valueduration = duration;
  // Values 1 to 8 name their own place in the cycle and leave 0 to mean that none has been taken
  // yet.
  for (uint8_t k = 0; k < 8; ++k) s.values[k] = static_cast<uint8_t>(k + 1);
  return s;
}

class Modulations : public Voices, public ::testing::WithParamInterface<modulationcase> {};

TEST_P(Modulations, MoveThePitchAndTheValueTickByTick) {
  const modulationcase& c = GetParam();
  setup(c.shape);
  ASSERT_EQ(note(16, 1000), 0);
  std::vector<int16_t> offsets;
  std::vector<uint8_t> values;
  // A case lists offsets or values and leaves the other empty. Each is recorded only for as many
  // ticks as it lists, so an empty list compares equal and checks nothing.
  const size_t ticks = std::max(c.offsets.size(), c.values.size());
  for (size_t t = 0; t < ticks; ++t) {
    sound::envelopestep();
    if (t < c.offsets.size()) offsets.push_back(voice(0).pitchoffset);
    if (t < c.values.size()) values.push_back(voice(0).value);
  }
  EXPECT_EQ(offsets, c.offsets) << c.what;
  EXPECT_EQ(values, c.values) << c.what;
}

// The pitch moves by 4 each time. With depth 8 and both mode bits it runs 4, 8, then back through
// 0 to -8; with mode 0 the step that would reach 8 gives 0 instead. Delay 2 and duration 3 give
// two ticks at 0, three moves to 12, and then 12 stays. The last cycle waits one tick, takes ten
// values, 1 to 8 and 1, 2, and keeps the 2.
INSTANTIATE_TEST_SUITE_P(
    Instruments, Modulations,
    ::testing::Values(
        modulationcase{"an interval of 2 moves the pitch every second tick", vibrato(2, 3, 100),
                       {4, 4, 8, 8, 12}, {}},
        modulationcase{"an interval of 1 moves it every tick, as 0 does", vibrato(1, 3, 100), {4, 8, 12}, {}},
        modulationcase{"with both bits it turns at the depth, up and down", vibrato(0, 3, 8),
                       {4, 8, 4, 0, -4, -8, -4, 0}, {}},
        modulationcase{"without the bit for its way it starts again from 0", vibrato(0, 0, 8), {4, 0, 4, 0}, {}},
        modulationcase{"mode 2 starts downwards", vibrato(0, 2, 8), {-4, 0, -4}, {}},
        modulationcase{"a delay holds it back, and it stops after its duration", vibrato(0, 3, 100, 2, 3),
                       {0, 0, 4, 8, 12, 12}, {}},
        modulationcase{"the value cycle takes a value every interval + 1 ticks", cycle(1), {}, {1, 1, 2, 2, 3}},
        modulationcase{"it goes round its eight values, after its delay and for its duration", cycle(0, 1, 10),
                       {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 2}}));

TEST_F(Voices, AVoiceFreedByItsReleaseTellsTheDriverAndIsStillUpdatedThatTick) {
  // This shape runs from attack to the end of its release in one step, so a single envelopestep
  // frees the voice.
  setup({0, 100, 500, 500, 0, 500});
  note(16, 1000);
  calls();
  sound::envelopestep();
  EXPECT_EQ(voice(0).state, pc::sound::voicefree);
  // The order matters: the voice is reported off first, and its update still follows in the same
  // tick.
  std::vector<std::string> log = calls();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "15 voiceoff 0 v0");
  EXPECT_EQ(log[1].rfind("39 update 0 v0 c16", 0), 0u) << log[1];
  EXPECT_EQ(log[2], "48 endoftick v0");
}

TEST_F(Voices, TheSustainControllerHoldsAnEndedNoteUntilItGoesOff) {
  // Controller 64 is MIDI's sustain pedal, and it must be down before the note ends. Three timer
  // passes outlast the duration of 2: the voice counts as ended, yet its envelope stays held.
  // Letting the pedal go starts the release within controller() itself, with no envelope step
  // needed.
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
  // With no header the preparation failed, and the drum lookups below would have no bank to rely
  // on.
  ASSERT_FALSE(hdr.isnull());
  sound::setinstrument(2, sound::soundlookup(bank, "KIT"));
  // Several note numbers may share a drum, as 32 and 34 do, and 60, far above the rest, gives the
  // tom as well.
  const std::pair<uint8_t, const char*> drums[] = {{24, "BASD"}, {25, "TOMM"}, {26, "SNAR"}, {30, "CHHT"},
                                                   {32, "OHHT"}, {34, "OHHT"}, {37, "RIDE"}, {39, "CRSH"},
                                                   {60, "TOMM"}};
  for (auto [number, drum] : drums) {
    pc::sound::recording::calls().clear();
    ASSERT_GE(note(2, 5, number), 0);
    // The note-on is the last call that startnote makes. Its far pointer must be the drum's own
    // instrument in the bank, not the kit set on the channel.
    const auto& noteon = pc::sound::recording::calls().back();
    EXPECT_EQ(noteon.entry, 9);
    EXPECT_EQ(noteon.far, sound::soundlookup(bank, drum)) << int{number};
    sound::voicetimers();  // no voice stays young enough to be kept
  }
}

TEST_F(Voices, AVoiceStartedThisTickIsNeverTakenOver) {
  // With a single voice the second note can only take over the first one's, which is refused until
  // voicetimers has aged it.
  setup({}, 1);
  EXPECT_EQ(note(0, 10), 0);
  EXPECT_EQ(note(1, 10), -1);
  sound::voicetimers();  // now a tick old
  EXPECT_EQ(note(1, 10), 0);
  std::vector<std::string> log = calls();
  // Counted from the end because the new note's own call comes last; before it the old note is
  // ended and then its voice switched off.
  EXPECT_EQ(log[log.size() - 3], "12 noteoff 0 v0");
  EXPECT_EQ(log[log.size() - 2], "15 voiceoff 0 v0");
}

TEST_F(Voices, AChannelOfLowerPriorityCannotTakeAVoiceOfHigherPriority) {
  setup({}, 1);
  sound::reservesfxchannel(16, 100);
  EXPECT_EQ(note(16, 10), 0);
  // Ages the voice, so that the refusal below is due to priority and not to the voice having
  // started this tick.
  sound::voicetimers();
  sound::envelopestep();
  EXPECT_EQ(note(0, 10), -1);  // channel 0 has priority 0
}

TEST_F(Voices, AVoiceMaskOfZeroGetsNoVoice) {
  instrumentshape silent;
  // The mask picks the voices an instrument may use. With no bit set the note fails although eight
  // voices are free.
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
  // channelrecords() gives read-only access, so the cast is needed to set the limit directly.
  // Channel 2 already holds one voice, which puts it at its limit of 1 and makes it reuse voice 2,
  // aged by the timer pass above.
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
  // The frequency goes to the driver before the note-on, whose note number is -1 because the pitch
  // is given in this other way.
  EXPECT_EQ(log[1], "36 frequency 0 440 v0");
  EXPECT_EQ(log[2].substr(0, 22), "9 noteon 0 -1 0 v0 c16");
  sound::setvoicepitch(v, 500);
  EXPECT_EQ(calls(), std::vector<std::string>{"36 frequency 0 500 v0"});
  // endvoice only arranges the end: the first envelope step leaves the voice on, and the second
  // sends the note-off.
  sound::endvoice(v);
  sound::envelopestep();
  EXPECT_EQ(voice(0).state, pc::sound::voiceon);
  // Drops the first step's updates, so that the first line read next belongs to the second step.
  calls();
  sound::envelopestep();
  EXPECT_EQ(calls()[0], "12 noteoff 0 v0");
  EXPECT_EQ(sound::endvoice(9), nullptr);  // no such voice
}

TEST_F(Voices, SilencingClearsTheChannelsVoices) {
  setup({});
  note(0, 100);
  note(1, 100);
  // The arguments are the first and last channel, so 0, 0 leaves channel 1 sounding. An owner of
  // 255 means that no channel holds the voice.
  sound::silencechannels(0, 0);
  EXPECT_EQ(voice(0).state, pc::sound::voicefree);
  EXPECT_EQ(voice(0).owner, 255);
  EXPECT_EQ(voice(1).state, pc::sound::voiceon);
  EXPECT_EQ(sound::channelrecords()[0].voicesused, 0);
}

TEST_F(Voices, WithAMidiDeviceTheVoiceNumberIsTheMidiChannel) {
  loaddriver(0x90);
  instrumentshape drums;
  // The default of 255 names no MIDI channel; 10 fixes the one this instrument plays on, whatever
  // channel it is set on.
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
  // Channel 3's note goes out on 4, while DRUM goes out on its own 10 although it is set on
  // channel 5. Silencing channel 3 must name the same 4, or the device would quiet the wrong one.
  EXPECT_EQ(log[0].substr(0, 18), "9 noteon 4 60 100 ");
  EXPECT_EQ(log[1].substr(0, 19), "9 noteon 10 60 100 ");
  EXPECT_EQ(log[2], "30 silence 4");
}

}  // namespace
