// Music and effects: which songs start, how effects find a channel, and the
// switches, pause and fade that change every channel's volume.
#include "tests/support/soundfixture.h"

#include "engine/timer.h"

namespace {

using soundtest::named;
using soundtest::SoundFolder;
namespace sound = engine::sound;

// Tests call setup themselves, because the MIDI one needs another voices value. It leaves song and
// beep prepared but nothing playing.
class Music : public SoundFolder {
 protected:
  // SONG plays two tracks of long notes; BEEP an effect of one note; LOUD
  // the same at another address.
  void setup(uint8_t voices = 8) {
    loaddriver(voices);
    const soundtest::bytes longnote{0, 0xDC, 0, 0, 60, 100, 100, 0xD9};
    // NOSO differs from BEEP in the extra header argument 1, which makes it the entry that
    // startsong refuses.
    named entries{
        {"SONG", soundtest::soundentry(soundtest::header({"PIAN"}, {"TRK1", "TRK2"}),
                                       {{"TRK1", longnote}, {"TRK2", longnote}})},
        {"BEEP", soundtest::soundentry(soundtest::header({"PIAN"}, {"TRK1"}), {{"TRK1", longnote}})},
        {"NOSO", soundtest::soundentry(soundtest::header({"PIAN"}, {"TRK1"}, 1), {{"TRK1", longnote}})}};
    song = prepare({{"PIAN", soundtest::instrument({})}}, entries, "SONG");
    beep = sound::preparesound(file, bank, "BEEP");
    ASSERT_FALSE(song.isnull());
    ASSERT_FALSE(beep.isnull());
    // Reading the log also empties it, so the driver calls made while loading do not show up in a
    // test's own log.
    calls();
  }
  static const pc::sound::channelrecord& channel(int c) { return sound::channelrecords()[c]; }
  pc::farptr song, beep;
};

TEST_F(Music, ASongPlaysItsTracksOnTheFirstChannels) {
  setup();
  sound::startsong(song);
  EXPECT_EQ(sound::flags().bSong, 1);
  EXPECT_FALSE(channel(0).position.isnull());
  EXPECT_FALSE(channel(1).position.isnull());
  EXPECT_TRUE(channel(2).position.isnull());
  EXPECT_EQ(channel(0).priority, 32);
  EXPECT_EQ(sound::musicidle(), 0);
  sound::stopsong();
  EXPECT_EQ(sound::flags().bSong, 0);
  EXPECT_EQ(sound::musicidle(), 1);
}

TEST_F(Music, OnlyAPreparedSongWhoseByteFourIsZeroStarts) {
  setup();
  sound::startsong(song);
  // A refused song still ends the one that was playing: the flag drops and channel 0 loses its
  // position.
  sound::startsong(sound::preparesound(file, bank, "NOSO"));
  EXPECT_EQ(sound::flags().bSong, 0);
  EXPECT_TRUE(channel(0).position.isnull());
  sound::startsong(song);
  // The song data itself is changed here, so the same pointer that started a moment ago is now
  // refused, and the playing song stops.
  pc::poke8(song + 5, 0);  // no longer marked prepared
  sound::startsong(song);
  EXPECT_EQ(sound::flags().bSong, 0);
  sound::startsong({});
  EXPECT_EQ(sound::flags().bSong, 0);
}

TEST_F(Music, MusicOffSilencesTheSongAndKeepsItsPlace) {
  setup();
  sound::startsong(song);
  sound::soundtick();
  // Taken after one tick, to compare with the position after musicoff: the voice is freed, but the
  // channel must stay where it was for the song to go on later.
  const pc::farptr at = channel(0).position;
  sound::musicoff();
  EXPECT_EQ(sound::musicidle(), 1);
  EXPECT_EQ(sound::voicerecords()[0].state, pc::sound::voicefree);
  EXPECT_EQ(channel(0).position, at);
  // The toggle returns the new state, 1 for on and 0 for off.
  EXPECT_EQ(sound::togglemusic(), 1);
  EXPECT_EQ(sound::musicidle(), 0);
  EXPECT_EQ(sound::togglemusic(), 0);
}

TEST_F(Music, AnEffectTakesAFreeChannelAndAReservedOneIsLeftAlone) {
  setup();
  // Passing -1 lets the module choose, and effect channels start at 16. The reservation makes the
  // next effect go to 17, yet 16 still reads as idle because nothing plays on it.
  EXPECT_EQ(sound::reservesfxchannel(-1, 127), 16);
  EXPECT_EQ(sound::playsfx(beep, -1, 64, 127), 17);
  EXPECT_EQ(sound::sfxidle(17), 0);
  EXPECT_EQ(sound::sfxidle(16), 1);
  sound::releasesfxchannel(16);
  EXPECT_EQ(sound::playsfxsimple(beep), 16);
}

TEST_F(Music, WithEveryEffectChannelBusyTheLowestPriorityGivesWay) {
  setup();
  // Priorities rise with the channel, from 66 on channel 16 to 73 on channel 23, so 16 is the
  // weakest.
  for (int c = 16; c < 24; ++c)
    ASSERT_EQ(sound::playsfx(beep, -1, static_cast<uint8_t>(50 + c), 127), c);
  EXPECT_EQ(sound::playsfx(beep, -1, 65, 127), -1);  // below every one of 16 to 22
  EXPECT_EQ(sound::playsfx(beep, -1, 66, 127), 16);  // equal to channel 16's
  EXPECT_EQ(channel(16).priority, 66);
  // Among equals the last wins, and channel 23 is never taken.
  for (int c = 16; c < 24; ++c) ASSERT_EQ(sound::playsfx(beep, static_cast<int16_t>(c), 10, 127), c);
  EXPECT_EQ(sound::playsfx(beep, -1, 10, 127), 22);
}

TEST_F(Music, AChannelOutsideTheEffectsIsRefused) {
  setup();
  // Effects use channels 16 to 23, so 5 lies below the range and 24 just past it. Starting or
  // reserving there gives -1, while sfxidle answers 1.
  EXPECT_EQ(sound::playsfx(beep, 5, 64, 127), -1);
  EXPECT_EQ(sound::playsfx(beep, 24, 64, 127), -1);
  EXPECT_EQ(sound::reservesfxchannel(3, 64), -1);
  EXPECT_EQ(sound::sfxidle(5), 1);
  EXPECT_EQ(sound::sfxidle(24), 1);
}

TEST_F(Music, WithEffectsOffNothingPlays) {
  setup();
  sound::sfxoff();
  EXPECT_EQ(sound::playsfx(beep, -1, 64, 127), -1);
  EXPECT_TRUE(channel(16).position.isnull());
}

// One effect start: the volume passed to playsfx, the effects' master set beforehand, and the
// volume channel 16 must end up with. At master 127 an asked 64 becomes 63, and 1 becomes 0.
struct volumecase {
  uint8_t asked, master, channelvolume;
};
class EffectVolumes : public Music, public ::testing::WithParamInterface<volumecase> {};

TEST_P(EffectVolumes, AreScaledByTheEffectsMaster) {
  setup();
  sound::flags().ubSfxVolume = GetParam().master;
  ASSERT_EQ(sound::playsfx(beep, -1, 64, GetParam().asked), 16);
  EXPECT_EQ(channel(16).volume, GetParam().channelvolume);
}

INSTANTIATE_TEST_SUITE_P(Volumes, EffectVolumes,
                         ::testing::Values(volumecase{127, 127, 127}, volumecase{0, 127, 0}, volumecase{1, 127, 0},
                                           volumecase{64, 127, 63}, volumecase{100, 0, 0},
                                           volumecase{60, 100, 75}));

TEST_F(Music, EffectsOffAndOnAgainRestoreEveryVolume) {
  setup();
  sound::playsfx(beep, -1, 64, 90);
  // Channel 20 plays nothing, which shows that the volumes of silent channels are kept as well.
  sound::setchannelvolume(20, 33);
  EXPECT_EQ(sound::togglesfx(), 0);
  EXPECT_EQ(channel(16).volume, 0);
  EXPECT_EQ(sound::togglesfx(), 1);
  // 90 was stored as 89 when the effect started. Getting 89 back means the stored volume is
  // restored and not scaled a second time.
  EXPECT_EQ(channel(16).volume, 89);
  EXPECT_EQ(channel(20).volume, 33);
}

TEST_F(Music, PauseSilencesEveryChannelAndResumeGivesTheVolumesBack) {
  setup();
  sound::startsong(song);
  sound::playsfx(beep, -1, 64, 127);
  sound::soundtick();
  calls();
  sound::pausesound();
  EXPECT_EQ(sound::flags().swPause, 1);
  EXPECT_EQ(channel(1).volume, 0);
  EXPECT_EQ(channel(16).volume, 0);
  std::vector<std::string> log = calls();
  // The last driver call of the pause is an end of tick, after any calls that changed the volumes.
  EXPECT_EQ(log.back().substr(0, 12), "48 endoftick");
  EXPECT_EQ(sound::musicidle(), 1);
  sound::resumesound();
  EXPECT_EQ(channel(1).volume, 127);
  EXPECT_EQ(channel(16).volume, 127);
  EXPECT_EQ(sound::flags().swPause, 0);
}

TEST_F(Music, AFadeStepsTheVolumeDownThenStopsTheSong) {
  engine::timer::inittimer();
  setup();
  sound::startsong(song);
  sound::soundtick();  // the notes are on
  // The fade is complete when this returns: the checks below find all its steps in the log and the
  // song already stopped.
  sound::fademusic(1);
  int steps = 0;
  for (const std::string& line : calls()) steps += line.rfind("18 volume 0", 0) == 0;
  EXPECT_EQ(steps, 64);  // 127, 125, ... 1
  EXPECT_EQ(sound::flags().bSong, 0);
  engine::timer::restoretimer();
}

TEST_F(Music, AMidiFadeEndsWithTheMasterVolumeBackAtAHundred) {
  engine::timer::inittimer();
  setup(0x90);
  sound::startsong(song);
  sound::fademusic(1);
  std::vector<std::string> masters;
  for (const std::string& line : calls())
    if (line.rfind("63 ", 0) == 0) masters.push_back(line);
  // 100, 98 and so on down to 2 make 50 messages, and the one that puts 100 back is the 51st.
  // Index 49 is therefore the last step of the fade itself.
  ASSERT_EQ(masters.size(), 51u);
  EXPECT_EQ(masters.front(), "63 midimessage 4 16 0 22 100");
  EXPECT_EQ(masters[49], "63 midimessage 4 16 0 22 2");
  EXPECT_EQ(masters.back(), "63 midimessage 4 16 0 22 100");
  engine::timer::restoretimer();
}

TEST_F(Music, ASoundTickDoesNothingWhileAnOperationHoldsTheModule) {
  setup();
  sound::startsong(song);
  calls();
  // Stands in for an operation in progress. The tick must return without a single driver call,
  // although a song is playing.
  sound::flags().soundbusy = 1;
  sound::soundtick();
  EXPECT_TRUE(calls().empty());
  // The test set the flag itself, so it lets the module go again before the fixture is torn down.
  sound::flags().soundbusy = 0;
}

}  // namespace
