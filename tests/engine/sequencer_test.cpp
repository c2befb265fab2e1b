// The sequencer through the recording driver: small hand-written tracks and
// the calls they must make, tick by tick.
#include "tests/support/soundfixture.h"

#include <regex>

namespace {

using soundtest::bytes;
using soundtest::named;
using soundtest::SoundFolder;
namespace sound = engine::sound;

// The lines worth comparing: notes, ends, silences, volumes, bends, data
// blocks; far pointers left out.
std::vector<std::string> interesting(const std::vector<std::string>& lines, int tick) {
  // Matches a blank and a segment:offset pair of four hex digits each; such addresses depend on
  // where the data was loaded and would make the expected lines unstable.
  static const std::regex far(" [0-9A-F]{4}:[0-9A-F]{4}");
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    // Each line must begin with its driver entry number; stoi stops at the first character that is
    // no digit and throws if there is none.
    const int entry = std::stoi(line);
    if (entry == 9 || entry == 12 || entry == 15 || entry == 18 || entry == 27 || entry == 30 || entry == 57)
      kept.push_back(std::to_string(tick) + ": " + std::regex_replace(line, far, ""));
  }
  return kept;
}

// Builds a one-instrument song from raw track bytes, starts it and returns the filtered driver
// calls, each prefixed with its tick. Ticks count from 1, so an event with delta 0 shows up as
// "1:".
class Song : public SoundFolder {
 protected:
  // Plays the tracks as a song for the ticks; the calls that matter.
  std::vector<std::string> play(const named& tracks, int ticks, std::vector<std::string> names = {}) {
    // Without names every track is listed in the song header and plays from the start. Passing
    // names leaves the others out of the header, so that they sound just when a track calls them.
    if (names.empty())
      for (const auto& t : tracks) names.push_back(t.first);
    loaddriver();
    pc::farptr hdr = prepare({{"PIAN", soundtest::instrument({})}},
                             {{"SONG", soundtest::soundentry(soundtest::header({"PIAN"}, names), tracks)}}, "SONG");
    EXPECT_FALSE(hdr.isnull());
    sound::startsong(hdr);
    // Fetches and drops the calls made while starting, so that the log holds what the ticks cause.
    calls();
    std::vector<std::string> log;
    for (int t = 1; t <= ticks; ++t) {
      auto lines = interesting(tick(), t);
      log.insert(log.end(), lines.begin(), lines.end());
    }
    return log;
  }
};

// Program change to instrument 0 first, at the first event's delta (one
// byte), then the events.
bytes track(bytes events) {
  // {50, 60, 2, 0, D9h} becomes {50, DCh, 0, 0, 60, 2, 0, D9h}: the program change takes over the
  // first delta, and the note that had it now follows with delta 0. The events must not be empty,
  // since the first byte is read here.
  events.insert(events.begin(), {events[0], 0xDC, 0x00});
  events[3] = 0;
  return events;
}

// The events are given without the program change, which track() adds; expected lists the calls in
// order, and a missing or extra call fails the case.
struct songcase {
  const char* what;
  bytes events;
  int ticks;
  std::vector<std::string> expected;
};

class SongCases : public Song, public ::testing::WithParamInterface<songcase> {};

TEST_P(SongCases, MakeTheseCalls) {
  const songcase& c = GetParam();
  EXPECT_EQ(play({{"TRK1", track(c.events)}}, c.ticks), c.expected) << c.what;
}

// An event is a delta followed by a code. A code below 80h is a note followed by its duration;
// with 80h added, a velocity comes in between, so 80h + 64, 33, 1 is note 64 at velocity 33 for
// one step. An ending falls on the start tick plus the duration: a note begun on tick 1 for 3
// steps ends on tick 4. Tempo 100 makes a step 2.5 ticks, so 10 steps end on tick 26. E2h n
// repeats its body n more times, up to the E3h.
INSTANTIATE_TEST_SUITE_P(
    Events, SongCases,
    ::testing::Values(
        songcase{"the first delta is never waited for",
                 {50, 60, 2, 0, 0xD9},
                 2,
                 {"1: 9 noteon 0 60 127 v0 c0", "1: 30 silence 0"}},
        songcase{"a note of duration 3 ends 3 steps after it starts and its release frees the voice",
                 {0, 60, 3, 5, 0xD9},
                 6,
                 {"1: 9 noteon 0 60 127 v0 c0", "4: 12 noteoff 0 v0", "5: 15 voiceoff 0 v0", "6: 30 silence 0"}},
        songcase{"a velocity byte and the default velocity",
                 {0, 0xE4, 90, 0, 62, 1, 1, 0x80 + 64, 33, 1, 1, 0xD9},
                 2,
                 {"1: 9 noteon 0 62 90 v0 c0", "2: 12 noteoff 0 v0", "2: 9 noteon 1 64 33 v1 c0"}},
        songcase{"E2h 1 plays its body twice",
                 {0, 0xE2, 1, 0, 60, 1, 1, 0xE3, 1, 0xD9},
                 4,
                 {"1: 9 noteon 0 60 127 v0 c0", "2: 12 noteoff 0 v0", "2: 9 noteon 1 60 127 v1 c0",
                  "3: 15 voiceoff 0 v0", "3: 12 noteoff 1 v1", "4: 15 voiceoff 1 v1", "4: 30 silence 0",
                  "4: 30 silence 1"}},
        songcase{"E2h 3 plays its body four times",
                 {0, 0xE2, 3, 0, 60, 10, 1, 0xE3, 1, 0xD9},
                 6,
                 {"1: 9 noteon 0 60 127 v0 c0", "2: 9 noteon 1 60 127 v1 c0", "3: 9 noteon 2 60 127 v2 c0",
                  "4: 9 noteon 3 60 127 v3 c0", "6: 30 silence 0", "6: 30 silence 1", "6: 30 silence 2",
                  "6: 30 silence 3"}},
        songcase{"tempo 100 stretches a duration of 10 to 25 ticks",
                 {0, 0xDD, 100, 0, 60, 10, 20, 0xD9},
                 26,
                 {"1: 9 noteon 0 60 127 v0 c0", "26: 12 noteoff 0 v0"}},
        songcase{"a tempo of 0 is ignored instead of stopping the clock",
                 {0, 0xDD, 0, 0, 60, 2, 5, 0xD9},
                 3,
                 {"1: 9 noteon 0 60 127 v0 c0", "3: 12 noteoff 0 v0"}},
        songcase{"volume, pitch bend and a data block",
                 {0, 0xDE, 100, 0, 0xE5, 0x10, 0x40, 0, 0xE8, 3, 7, 8, 9, 0, 0xD9},
                 1,
                 {"1: 27 pitchbend 16 255 c0", "1: 57 datablock 2 7 8"}},
        songcase{"a track that restarts without waiting is stopped, not looped for ever",
                 {0, 60, 1, 0, 0xDB},
                 2,
                 {"1: 9 noteon 0 60 127 v0 c0", "1: 9 noteon 1 60 127 v1 c0", "1: 9 noteon 2 60 127 v2 c0",
                  "1: 9 noteon 3 60 127 v3 c0", "1: 9 noteon 4 60 127 v4 c0", "1: 9 noteon 5 60 127 v5 c0",
                  "1: 9 noteon 6 60 127 v6 c0", "1: 9 noteon 7 60 127 v7 c0", "1: 30 silence 0", "1: 30 silence 1",
                  "1: 30 silence 2", "1: 30 silence 3", "1: 30 silence 4", "1: 30 silence 5", "1: 30 silence 6",
                  "1: 30 silence 7"}},
        songcase{"a call to a place past the sound entry is skipped", {0, 0xE6, 0, 0x01, 0x01, 0xFF, 0x9F, 0, 60, 1, 1, 0xD9},
                 1, {"1: 9 noteon 0 60 127 v0 c0"}},
        songcase{"a code that is no event stops the track", {0, 60, 5, 1, 0xF0, 0, 0xD9}, 2,
                 {"1: 9 noteon 0 60 127 v0 c0", "1: 30 silence 0"}},
        songcase{"a track that runs off the end of its data stops", {0, 60, 5, 1, 0x85}, 2,
                 {"1: 9 noteon 0 60 127 v0 c0", "1: 30 silence 0"}}));

// Every delta is 0, so the whole nest of calls runs within the first tick and play() needs one
// tick.
TEST_F(Song, CallsNestThreeDeepAndADeeperCallIsSkipped) {
  // PATA calls itself: each level plays note 60 + depth until the fourth call.
  named tracks{{"TRK1", track({0, 0xE6, 0, 'P', 'A', 'T', 'A', 0, 70, 1, 1, 0xD9})},
               {"PATA", {0, 61, 1, 0, 0xE6, 0, 'P', 'A', 'T', 'A', 0, 0xD9}}};
  // Just TRK1 goes into the header; if PATA played as a track of its own as well, its notes would
  // add to the count.
  std::vector<std::string> log = play(tracks, 1, {"TRK1"});
  int notes61 = 0, notes70 = 0;
  for (const std::string& line : log) {
    // Each comparison adds 0 or 1; the blanks around the number keep it from matching part of a
    // longer one.
    notes61 += line.find("noteon") != std::string::npos && line.find(" 61 ") != std::string::npos;
    notes70 += line.find(" 70 ") != std::string::npos;
  }
  // TRK1 makes the first call and PATA two more from inside itself; the call from the third level
  // is skipped.
  EXPECT_EQ(notes61, 3);
  // Note 70 follows the call in TRK1, so it sounds once, after all levels have returned to their
  // callers.
  EXPECT_EQ(notes70, 1);  // every return came back
}

// Song and effect run side by side, and the effect carries a tempo event of 100 that must slow
// neither of them.
TEST_F(Song, AnEffectChannelPlaysATickAStepAndIgnoresTempo) {
  loaddriver();
  named entries{
      {"SONG", soundtest::soundentry(soundtest::header({"PIAN"}, {"TRK1"}),
                                     {{"TRK1", track({0, 60, 10, 20, 0xD9})}})},
      {"BEEP", soundtest::soundentry(soundtest::header({"PIAN"}, {"TRK1"}),
                                     {{"TRK1", track({0, 0xDD, 100, 0, 72, 4, 20, 0xD9})}})}};
  pc::farptr song = prepare({{"PIAN", soundtest::instrument({})}}, entries, "SONG");
  // BEEP comes from the same file and bank as the song, so prepare() has to run first.
  pc::farptr beep = sound::preparesound(file, bank, "BEEP");
  sound::startsong(song);
  // With -1 the sequencer picks the channel itself, here 16; the next test asks for 17 by number.
  EXPECT_EQ(sound::playsfx(beep, -1, 64, 127), 16);
  calls();
  std::vector<std::string> log;
  for (int t = 1; t <= 12; ++t) {
    auto lines = interesting(tick(), t);
    for (auto& l : lines)
      if (l.find("noteoff") != std::string::npos) log.push_back(l);
  }
  // Both notes start on tick 1. The effect's 4 steps end on tick 5; at tempo 100 they would take
  // 10 ticks and end on 11. The song's 10 steps end on tick 11, unchanged by the tempo event in
  // BEEP.
  EXPECT_EQ(log, (std::vector<std::string>{"5: 12 noteoff 1 v1", "11: 12 noteoff 0 v0"}));
}

TEST_F(Song, DAhOnAnEffectChannelResetsItToTheMusicVolume) {
  loaddriver();
  pc::farptr hdr = prepare({{"PIAN", soundtest::instrument({})}},
                           {{"BEEP", soundtest::soundentry(soundtest::header({"PIAN"}, {"TRK1"}),
                                                           {{"TRK1", track({0, 72, 1, 2, 0xDA})}})}},
                           "BEEP");
  // The music volume differs from the 127 passed to playsfx, so a final 100 shows that the channel
  // was reset.
  sound::setmusicvolume(100);
  EXPECT_EQ(sound::playsfx(hdr, 17, 64, 127), 17);
  // The DAh has delta 2 after a note on tick 1 and so is reached on tick 3; four ticks are enough.
  for (int t = 0; t < 4; ++t) sound::soundtick();
  // A null position marks the channel as having no track left to play.
  EXPECT_TRUE(sound::channelrecords()[17].position.isnull());
  EXPECT_EQ(sound::channelrecords()[17].volume, 100);
}

// A pitch bend word, as a track stores it low byte first, and the signed bend the channel must
// then hold: the bytes 10h 40h make 4010h, which gives 16.
struct bendcase {
  uint16_t word;
  int16_t value;
};
class Bends : public SoundFolder, public ::testing::WithParamInterface<bendcase> {};

TEST_P(Bends, TheWordsBytesMakeTheBend) {
  loaddriver();
  sound::pitchbend(3, GetParam().word);
  EXPECT_EQ(sound::channelrecords()[3].bend, GetParam().value);
}

// 4000h is the middle and means no bend. The low byte counts as signed there, so 40FFh gives -1
// and not 255, and the lowest word, 0, gives -8192.
INSTANTIATE_TEST_SUITE_P(Words, Bends,
                         ::testing::Values(bendcase{0x4000, 0}, bendcase{0x0000, -8192}, bendcase{0x4010, 16},
                                           bendcase{0x3F00, -256}, bendcase{0x40FF, -1}, bendcase{0x41FF, 127}));

}  // namespace
