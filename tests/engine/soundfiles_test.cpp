// Sound files: the names a load tries and in which order, the name lookup,
// and preparation, including the refusals that keep a bad or moved file
// from being played.
#include "tests/support/soundfixture.h"

#include <algorithm>

#include "data/gen/packer.h"
#include "engine/files.h"
#include "engine/resources.h"

namespace {

using soundtest::bytes;
using soundtest::named;
using soundtest::SoundFolder;
namespace sound = engine::sound;

struct namecase {
  const char* name;
  const char* extension;
  const char* prefix;
  const char* built;
};
class SoundNames : public ::testing::TestWithParam<namecase> {};

TEST_P(SoundNames, AreBuiltFromFolderPrefixNameAndExtension) {
  const namecase& c = GetParam();
  EXPECT_STREQ(sound::buildsoundname(c.name, c.extension, c.prefix), c.built);
}

// The prefix goes in front of the file name, behind any folder. A given ".xyz" is kept in place of
// the default extension, but a dot alone does not count as one: "a.b" still gets ".sng". The
// letter case of the extension is kept.
INSTANTIATE_TEST_SUITE_P(Names, SoundNames,
                         ::testing::Values(namecase{"crash", "sfx", "pc", "pccrash.sfx"},
                                           namecase{"crash", "Psf", "ge", "gecrash.Psf"},
                                           namecase{"crash", "sfx", "", "crash.sfx"},
                                           namecase{"c:\\snd\\crash", "sfx", "ad", "c:\\snd\\adcrash.sfx"},
                                           namecase{"crash.xyz", "sfx", "pc", "pccrash.xyz"},
                                           namecase{"pc15", "drv", "", "pc15.drv"},
                                           namecase{"a.b", "sng", "", "a.b.sng"}));

TEST(SoundNames, ALongNameIsCutToTheBuffer) {
  const std::string longname(300, 'x');
  // Uncut, the name would have 2 + 300 + 4 = 306 characters. It is cut to 127, which with the
  // closing zero fills 128 bytes.
  EXPECT_EQ(std::strlen(sound::buildsoundname(longname.c_str(), "sfx", "pc")), 127u);
}

struct searchcase {
  std::vector<std::string> present;  // files in the folder; "P" files packed
  const char* loaded;                // the block the load must make
};
class Searches : public SoundFolder, public ::testing::WithParamInterface<searchcase> {};

TEST_P(Searches, TakeTheFirstNameThatLoads) {
  for (const std::string& name : GetParam().present) {
    const bytes data = soundtest::directory({{"X", {1, 2, 3}}});
    // The contents must match the name, because files with a ".P" extension are unpacked after
    // reading.
    put(name, name.find(".P") != std::string::npos
                  ? datagen::packer::pack(data, {datagen::packer::pass::runlength})
                  : data);
  }
  // The code "pc15" gives the prefix "pc", which the first names tried are built with.
  put("pc15.drv", pc::sound::driverfile("rec1"));
  ASSERT_EQ(sound::loadsounddriver("pc15", 0, 0), 0);
  pc::farptr p = sound::loadsfx("crash");
  ASSERT_FALSE(p.isnull());
  // The block made last is the top one in use, so its slot carries the name under which the search
  // succeeded.
  engine::memory::memoryslot s = engine::memory::slot(engine::memory::arena().inusetop);
  // The name field holds up to 12 characters and need not end in a zero, so its length is bounded
  // here.
  EXPECT_EQ(std::string(s.name, strnlen(s.name, 12)), GetParam().loaded);
}

// Each case leaves out the names that won before it, so the list walks down the whole order: the
// driver's prefix, then "ge", then no prefix, each plain before packed, and at last the bare name.
INSTANTIATE_TEST_SUITE_P(
    Order, Searches,
    ::testing::Values(searchcase{{"pccrash.sfx", "pccrash.Psf", "gecrash.sfx", "crash.sfx"}, "pccrash.sfx"},
                      searchcase{{"pccrash.Psf", "gecrash.sfx", "crash.sfx"}, "pccrash.Psf"},
                      searchcase{{"gecrash.sfx", "gecrash.Psf", "crash.sfx"}, "gecrash.sfx"},
                      searchcase{{"gecrash.Psf", "crash.sfx"}, "gecrash.Psf"},
                      searchcase{{"crash.sfx", "crash.Psf", "crash"}, "crash.sfx"},
                      searchcase{{"crash.Psf", "crash"}, "crash.Psf"},
                      searchcase{{"crash"}, "crash"}));

TEST_F(SoundFolder, AFailedLoadGivesNothingOrWithTheSwitchIsFatal) {
  put("pc15.drv", pc::sound::driverfile("rec1"));
  ASSERT_EQ(sound::loadsounddriver("pc15", 0, 0), 0);
  EXPECT_TRUE(sound::loadsong("none").isnull());
  sound::setsoundloadfatal(true);
  EXPECT_FATALTEXT(sound::loadsong("none"), "cannot load song file none");
  // The switch outlives this test, so it is put back for tests that expect a null pointer from a
  // failed load.
  sound::setsoundloadfatal(false);
}

struct equalcase {
  // True makes upper and lower case differ.
  bool exact;
  const char* a;
  const char* b;
  bool equal;
};
class NamesEqual : public ::testing::TestWithParam<equalcase> {};

TEST_P(NamesEqual, OnFourCharactersFoldedUnlessExact) {
  const equalcase& c = GetParam();
  EXPECT_EQ(sound::namesequal(c.exact, c.a, c.b, 4), c.equal) << c.a << " " << c.b;
}

// A first name that ends early matches whatever begins with it, so "ENG" equals "ENGI" and the
// empty name equals "ABCD". "ENGIX" and "ENGIY" are equal because the comparison stops after four
// characters.
INSTANTIATE_TEST_SUITE_P(Pairs, NamesEqual,
                         ::testing::Values(equalcase{false, "hdr1", "HDR1", true}, equalcase{true, "hdr1", "HDR1", false},
                                           equalcase{false, "ENG", "ENGI", true}, equalcase{false, "ENGIX", "ENGIY", true},
                                           equalcase{false, "STAR", "STOP", false}, equalcase{false, "", "ABCD", true}));

TEST_F(SoundFolder, LookupFindsTheFirstNameThatBeginsWithAShortOne) {
  pc::farptr dir = place("test.vce", soundtest::directory({{"ABXY", {1}}, {"ABCD", {2}}, {"HDR1", {3}}}));
  // Both "ABXY" and "ABCD" begin with "AB", so the order in the directory decides.
  EXPECT_EQ(pc::peek8(sound::soundlookup(dir, "AB")), 1);
  EXPECT_EQ(pc::peek8(sound::soundlookup(dir, "abcd")), 2);
  EXPECT_EQ(pc::peek8(sound::soundlookup(dir, "hdr1")), 3);
  EXPECT_TRUE(sound::soundlookup(dir, "ZZZZ").isnull());
}

TEST_F(SoundFolder, ADirectoryReachingPastItsBlockHoldsNothing) {
  bytes dir = soundtest::directory({{"ABCD", {1}}});
  // The directory would need 6 + 200 * 8 = 1606 bytes, so the lookup must refuse it before reading
  // any name, even though "ABCD" really comes first.
  dir[4] = 200;  // 200 names and offsets: far past the block
  EXPECT_TRUE(sound::soundlookup(place("test.vce", dir), "ABCD").isnull());
  bytes far = soundtest::directory({{"ABCD", {1}}});
  // With one entry the offset is at bytes 10 to 13 and the data starts at 14, so 255 points to
  // byte 269.
  far[10] = 0xFF;  // an offset past the block
  EXPECT_TRUE(sound::soundlookup(place("test2.vce", far), "ABCD").isnull());
}

class Preparation : public SoundFolder {
 protected:
  // A song with one instrument and one track that can be found and one of each that cannot. The
  // track calls "PAT1" by name, so linking has to follow references inside the track data as well
  // as those in the header.
  named entries() {
    return {{"SONG", soundtest::soundentry(soundtest::header({"PIAN", "GONE"}, {"TRK1", "NONE"}),
                                           {{"TRK1", {0, 0xDC, 0, 0, 0xE6, 0, 'P', 'A', 'T', '1', 0, 0xD9}},
                                            {"PAT1", {0, 60, 1, 0, 0xD9}}})}};
  }
  // The far pointer stored at the entry's header offset.
  static pc::farptr pointerat(pc::farptr header, int32_t offset) { return pc::peekfar(header + offset); }
};

TEST_F(Preparation, LinksInstrumentsTracksAndCallsOnce) {
  loaddriver();
  // The lower case name still finds "SONG", as the lookup ignores case.
  pc::farptr hdr = prepare({{"PIAN", soundtest::instrument({})}}, entries(), "song");
  ASSERT_FALSE(hdr.isnull());
  // This byte marks the header as prepared.
  EXPECT_EQ(pc::peek8(hdr + 5), 1);
  // Each four-letter name is overwritten in place by a far pointer of the same four bytes.
  // Instrument references are four bytes apart, from 7 on; track references are five apart, at 16
  // and 21.
  EXPECT_EQ(pointerat(hdr, 7), sound::soundlookup(bank, "PIAN"));
  EXPECT_TRUE(pointerat(hdr, 11).isnull());  // the bank lacks GONE
  const pc::farptr entry = sound::soundlookup(file, "SONG");
  EXPECT_EQ(pointerat(hdr, 16), sound::soundlookup(entry, "TRK1"));
  EXPECT_EQ(pc::peek8(hdr + 21), 'N');  // an unknown track keeps its name
  const pc::farptr trk = sound::soundlookup(entry, "TRK1");
  // The called name is six bytes into the track data, behind a length of four bytes, so its
  // pointer is at 10.
  EXPECT_EQ(pointerat(trk, 10), sound::soundlookup(entry, "PAT1"));
  // Preparing again must give the same header without linking it twice, because the names are gone
  // and the pointers would be looked up as names.
  EXPECT_EQ(sound::preparesound(file, bank, "SONG"), hdr);
  EXPECT_EQ(pointerat(hdr, 7), sound::soundlookup(bank, "PIAN"));
}

TEST_F(Preparation, AMissingEntryOrHeaderGivesNothing) {
  loaddriver();
  named e = entries();
  // This entry holds a track but no header, so it is found and still cannot be prepared.
  e.push_back({"BARE", soundtest::directory({{"TRK1", soundtest::withlength({0, 0xD9})}})});
  EXPECT_TRUE(prepare({}, e, "NOPE").isnull());
  EXPECT_TRUE(sound::preparesound(file, bank, "BARE").isnull());
}

TEST_F(Preparation, AHeaderMarkedPreparedOnDiskIsRefused) {
  loaddriver();
  named e = entries();
  bytes& entry = e[0].second;
  entry[6 + 8 * 3 + 5] = 1;  // hdr1 is the first entry: its prepared byte
  // With the mark set, its names would pass for finished pointers, and playing would follow them
  // to arbitrary addresses.
  EXPECT_TRUE(prepare({{"PIAN", soundtest::instrument({})}}, e, "SONG").isnull());
}

TEST_F(Preparation, AHeaderWhoseReferencesRunPastItIsRefused) {
  loaddriver();
  named e = entries();
  // The count is the byte behind the prepared mark. Sixty names of four bytes would take 240
  // bytes, far more than the header has.
  e[0].second[6 + 8 * 3 + 6] = 60;  // sixty instrument names
  EXPECT_TRUE(prepare({}, e, "SONG").isnull());
}

TEST_F(Preparation, ASongFileBackFromTheCacheElsewhereIsLinkedAgain) {
  loaddriver();
  put("test.sng", soundtest::directory(entries()));
  bank = place("test.vce", soundtest::directory({{"PIAN", soundtest::instrument({})}}));
  file = engine::files::loadfilequiet("test.sng");
  ASSERT_FALSE(sound::preparesound(file, bank, "SONG").isnull());
  // Released, not freed: the cached copy keeps its linked pointers, which still lead to the old
  // place.
  engine::memory::releasememory(file);
  pc::farptr other = engine::memory::reservebytes("other", 100);  // the old place is taken
  file = engine::files::loadfilequiet("test.sng");
  ASSERT_NE(file, other);
  pc::farptr hdr = sound::preparesound(file, bank, "SONG");
  ASSERT_FALSE(hdr.isnull());
  const pc::farptr entry = sound::soundlookup(file, "SONG");
  // The pointers must lead into the file's new place, both in the header and in the call inside
  // the track.
  EXPECT_EQ(pointerat(hdr, 16), sound::soundlookup(entry, "TRK1"));
  EXPECT_EQ(pointerat(sound::soundlookup(entry, "TRK1"), 10), sound::soundlookup(entry, "PAT1"));
  sound::startsong(hdr);
  // Empties the log, so that only the first tick's calls are searched.
  calls();
  const std::vector<std::string> log = tick();
  // Note 60 is in "PAT1", so hearing it proves that the relinked call was followed.
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.rfind("9 noteon 0 60 127", 0) == 0; }));
}

TEST_F(Preparation, AnotherFileUnderAPreparedOnesNameGetsNoneOfItsNamesBack) {
  loaddriver();
  // A long track: the name its call carries lies far into the entry.
  bytes longtrack{0, 0xE7, 200};
  // The 200 bytes of filling put the called name 206 bytes into the track data, well past the end
  // of the small file loaded later.
  longtrack.resize(longtrack.size() + 200, 0);
  longtrack.insert(longtrack.end(), {0, 0xE6, 0, 'P', 'A', 'T', '1', 0, 0xD9});
  put("test.sng", soundtest::directory({{"SONG", soundtest::soundentry(soundtest::header({"PIAN"}, {"TRK1"}),
                                                                      {{"TRK1", longtrack},
                                                                       {"PAT1", {0, 60, 1, 0, 0xD9}}})}}));
  bank = place("test.vce", soundtest::directory({{"PIAN", soundtest::instrument({})}}));
  file = engine::files::loadfilequiet("test.sng");
  ASSERT_FALSE(sound::preparesound(file, bank, "SONG").isnull());
  // Freed so that the next load reads the new file from disk instead of getting the old one from
  // the cache.
  engine::memory::freememory(file);
  engine::memory::reservebytes("other", 100);  // the old place is taken
  // A small file of that name, shipped with its header marked prepared,
  // and a block right behind it.
  named small = entries();
  // With this mark set, the loader could take the small file for the prepared one and write the
  // old names back at offsets that lie beyond it.
  small[0].second[6 + 8 * 3 + 5] = 1;
  put("test.sng", soundtest::directory(small));
  file = engine::files::loadfilequiet("test.sng");
  const pc::farptr behind = engine::memory::reservebytes("behind", 400);
  // A known pattern behind the file makes even a single stray byte show up in the check below.
  pc::fill(behind, 0xAA, 400);
  EXPECT_TRUE(sound::preparesound(file, bank, "SONG").isnull());
  for (int32_t i = 0; i < 400; ++i) ASSERT_EQ(pc::peek8(behind + i), 0xAA) << "byte " << i << " behind the file";
}

TEST_F(Preparation, APlayingSongWhoseBlockIsReleasedStopsInsteadOfReadingIt) {
  loaddriver();
  pc::farptr hdr = prepare({{"PIAN", soundtest::instrument({})}}, entries(), "SONG");
  sound::startsong(hdr);
  sound::soundtick();
  // A released block can be given away and overwritten at any time, so the player has to notice
  // this before it reads the next event.
  engine::memory::releasememory(file);
  calls();
  sound::soundtick();
  // Stopping clears the channel's position and frees its voice, so nothing is left that refers to
  // the released song.
  EXPECT_TRUE(sound::channelrecords()[0].position.isnull());
  EXPECT_EQ(sound::voicerecords()[0].state, pc::sound::voicefree);
  sound::startsong(hdr);  // a header in a released block does not start
  EXPECT_EQ(sound::flags().bSong, 0);
}

TEST_F(Preparation, LinkingSamplesPointsSampledInstrumentsAtTheirSamples) {
  soundtest::instrumentshape sampled;
  sampled.kind = 3;
  bytes voice = soundtest::instrument(sampled);
  // Bytes 6 to 9 of a sampled instrument name its sample until linking replaces them with a far
  // pointer.
  voice[6] = 'S', voice[7] = 'M', voice[8] = 'P', voice[9] = '1';
  bank = place("test.vce", soundtest::directory({{"SAMP", voice}}));
  pc::farptr library = place("test.slb", soundtest::directory({{"SMP1", {9, 9}}}));
  sound::linksamples(bank, library);
  const pc::farptr instrument = sound::soundlookup(bank, "SAMP");
  EXPECT_EQ(pc::peekfar(instrument + 6), engine::resources::locateentry(library, "SMP1"));
  // Linking leaves 0xFF in the byte behind the pointer.
  EXPECT_EQ(pc::peek8(instrument + 10), 0xFF);
}

}  // namespace
