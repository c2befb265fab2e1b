// Loading the sound driver: which file a code names, what the driver's
// answer sets up, loading twice, and every way a driver fails to start.
#include "tests/support/soundfixture.h"

#include "engine/exitlist.h"

namespace {

using soundtest::SoundFolder;
namespace sound = engine::sound;

struct codecase {
  // May carry a drive, a folder or an extension of its own.
  const char* code;
  const char* file;  // the driver file the code must load
  const char* prefix;
};

class DriverCodes : public SoundFolder, public ::testing::WithParamInterface<codecase> {};

TEST_P(DriverCodes, LoadTheFileTheCodeNamesAndTakeItsPrefix) {
  const codecase& c = GetParam();
  // Only the expected file is put in the folder, so a successful load proves the name. Its
  // contents start the recording driver, whatever the file is called.
  put(c.file, pc::sound::driverfile("rec1"));
  EXPECT_EQ(sound::loadsounddriver(c.code, 0, 0), 0);
  EXPECT_STREQ(sound::driverprefix(), c.prefix);
  EXPECT_TRUE(sound::driverloaded());
}

// The drive is dropped and the folder is looked up inside the game folder. ".drv" is added only to
// a code without an extension, and the prefix is the first two letters of the file name, not of
// the path.
INSTANTIATE_TEST_SUITE_P(Codes, DriverCodes,
                         ::testing::Values(codecase{"rec1", "rec1.drv", "re"},
                                           codecase{"c:\\snd\\ab15", "snd/ab15.drv", "ab"},
                                           codecase{"c:ab15", "ab15.drv", "ab"},
                                           codecase{"ab15.xyz", "ab15.xyz", "ab"}));

TEST_F(SoundFolder, AnOrdinaryDriverGivesItsVoicesAndStartsSilent) {
  // With bit seven clear, the driver's answer is itself the number of voices.
  loaddriver(9);
  EXPECT_EQ(sound::voicecount(), 9);
  const sound::soundflags& f = sound::flags();
  EXPECT_EQ(f.mididevice, 0);
  EXPECT_EQ(f.swSong, 1);
  EXPECT_EQ(f.swSFX, 1);
  EXPECT_EQ(f.swPause, 0);
  EXPECT_EQ(f.bSong, 0);
  EXPECT_EQ(f.soundbusy, 0);
  EXPECT_EQ(f.ubMusicVolume, 127);
}

TEST_F(SoundFolder, LoadingStartsTheDriverAndResetsEveryVoice) {
  // Two voices, so exactly two silence calls are expected between starting the driver and
  // resetting it.
  pc::sound::recording::setinitresult(2);
  ASSERT_EQ(sound::loadsounddriver("rec1", 0, 0), 0);
  EXPECT_EQ(calls(), (std::vector<std::string>{"0 initialise", "30 silence 0", "30 silence 1", "24 reset",
                                                "6 finishreset"}));
}

TEST_F(SoundFolder, BitSevenMeansAMidiDeviceWithSixteenVoicesAndThePatchLibrary) {
  put("mt32.plb", std::string("patches"));
  // 200 is 0xC8. Bit seven is set, so the low bits, which would make 72, are not taken as a voice
  // count.
  pc::sound::recording::setinitresult(200);
  ASSERT_EQ(sound::loadsounddriver("rec1", 0, sound::digitalrequest), 0);
  EXPECT_EQ(sound::voicecount(), 16);
  EXPECT_EQ(sound::flags().mididevice, 1);
  std::vector<std::string> log = calls();
  // Guards the indexing from the end of the log below.
  ASSERT_GE(log.size(), 2u);
  // Only the call's name is compared, as what follows it in the line is not fixed by this test.
  EXPECT_EQ(log[log.size() - 2].substr(0, 15), "66 patchlibrary");
  EXPECT_EQ(log.back(), "63 midimessage 4 16 0 22 100");
  EXPECT_EQ(engine::memory::iscached("mt32.plb"), 0);  // released for good
}

TEST_F(SoundFolder, AMidiDeviceWithoutPatchLibraryRunsWithoutPatches) {
  loaddriver(0x90);
  EXPECT_EQ(sound::flags().mididevice, 1);
  pc::sound::recording::setinitresult(0x90);
  sound::unloadsounddriver();
  ASSERT_EQ(sound::loadsounddriver("rec1", 0, 0), 0);
  // The log is checked for the absence of the patch call only; the load itself still succeeds
  // without the library.
  for (const std::string& line : calls()) EXPECT_NE(line.substr(0, 2), "66");
}

TEST_F(SoundFolder, LoadingTwiceUnloadsTheFirstAndRegistersOneExitRoutine) {
  loaddriver();
  ASSERT_EQ(sound::loadsounddriver("rec1", 0, 0), 0);
  std::vector<std::string> log = calls();
  ASSERT_GE(log.size(), 3u);
  // The old driver is finished and shut down before the new one is started, so the two never run
  // together.
  EXPECT_EQ(log[0], "6 finishreset");
  EXPECT_EQ(log[1], "3 shutdown");
  EXPECT_EQ(log[2], "0 initialise");
  engine::exitlist::runexitlist();
  // The earlier shutdown was taken out of the log by calls(), so this counts only what the exit
  // list does. One shutdown is right even though the driver was loaded twice.
  int shutdowns = 0;
  for (const std::string& line : calls()) shutdowns += line == "3 shutdown";
  EXPECT_EQ(shutdowns, 1);
  EXPECT_FALSE(sound::driverloaded());
}

TEST_F(SoundFolder, MidiUnloadPutsTheMasterVolumeBackBeforeShuttingDown) {
  loaddriver(0x90);
  sound::unloadsounddriver();
  // The volume message has to go out while the driver can still pass it on, so it comes before the
  // shutdown.
  EXPECT_EQ(calls(), (std::vector<std::string>{"63 midimessage 4 16 0 22 100", "6 finishreset", "3 shutdown"}));
  EXPECT_EQ(sound::flags().mididevice, 0);
}

struct failurecase {
  const char* what;
  std::string file;  // contents of rec1.drv
  uint8_t answer;    // what the recording driver's entry 0 says
};

class DriverFailures : public SoundFolder, public ::testing::WithParamInterface<failurecase> {};

TEST_P(DriverFailures, ADriverThatDoesNotStartGivesTwoAndSetsNothingUp) {
  put("rec1.drv", GetParam().file);
  pc::sound::recording::setinitresult(GetParam().answer);
  EXPECT_EQ(sound::loadsounddriver("rec1", 0, 0), 2);
  EXPECT_FALSE(sound::driverloaded());
  // A successful load sets this flag to 1, so 0 shows that the failure came before the flags were
  // set up.
  EXPECT_EQ(sound::flags().swSong, 0);
  sound::soundtick();  // does nothing without a driver
  sound::unloadsounddriver();
}

// 255 has bit seven set and is still a failure, not a MIDI device. The last two cases would answer
// 8, a valid voice count, so their refusal comes from the file itself. The explicit length 4 keeps
// the zero byte in the string.
INSTANTIATE_TEST_SUITE_P(Failures, DriverFailures,
                         ::testing::Values(failurecase{"answers 0", pc::sound::driverfile("rec1"), 0},
                                           failurecase{"answers 255", pc::sound::driverfile("rec1"), 255},
                                           failurecase{"names no driver of ours", pc::sound::driverfile("xx99"), 8},
                                           failurecase{"is no driver file", std::string("MZ\x90\x00", 4), 8}));

// A missing file ends the program, unlike a file that is present but does not start, which gives
// 2.
TEST_F(SoundFolder, AMissingDriverFileIsFatal) {
  EXPECT_FATALTEXT(sound::loadsounddriver("zz15", 0, 0), "Can't find driver!\n");
}

}  // namespace
