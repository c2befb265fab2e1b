// The editor's files: the catalogue and atlas readers refuse what is not
// theirs, and tracks and replays are read and rewritten byte for byte, whole
// or not at all.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "editor/paths.h"
#include "editor/trackfile.h"
#include "tests/editor/fixture.h"

namespace {

using namespace quarvel;
using editortest::bytes;
using editortest::EditorTest;

// While it lives, no file may grow past the given size (writes fail with
// EFBIG instead of the signal); it holds even for root, unlike permissions.
class filesizelimit {
 public:
  explicit filesizelimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved);
    previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~filesizelimit() {
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
  }

 private:
  rlimit saved;
  void (*previous)(int);
};

class Files : public EditorTest {
 protected:
  // A map with something in every part of the track.
  void sample() {
    tile(1, 30) = 7, tile(30, 1) = 9, terrain(1, 1) = 6, terrain(30, 30) = 3;
    trackmap::map().background = 2, trackmap::map().trailing = 77;
  }
  static bytes replay(size_t header, size_t inputs) {
    bytes file(header + trackfile::tracksize + inputs);
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 13 + 5);
    file[header - 2] = static_cast<uint8_t>(inputs), file[header - 1] = static_cast<uint8_t>(inputs >> 8);
    return file;
  }
};

TEST_F(Files, TheMapLiesInTheFileInTheGamesOrder) {
  sample();
  trackfile::trackbytes b = trackfile::encodemap();
  EXPECT_EQ(b[0], 7);            // bottom row first, left to right
  EXPECT_EQ(b[899], 9);          // top row last
  EXPECT_EQ(b[900], 2);          // background
  EXPECT_EQ(b[901], 6);          // terrain from the top row
  EXPECT_EQ(b[1800], 3);
  EXPECT_EQ(b[1801], 77);
}

TEST_F(Files, TracksRoundTripAndKeepWhatLiesBeyond) {
  sample();
  ASSERT_EQ(trackfile::writetrack(path("ring")), "");  // ".trk" added
  bytes written = editortest::readbytes(folder / "ring.trk");
  ASSERT_EQ(written.size(), trackfile::tracksize);
  trackfile::trackbytes expected = trackfile::encodemap();
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), written.begin()));
  trackmap::newmap();
  editor().modified = true;
  ASSERT_EQ(trackfile::readtrack(path("ring.trk")), "");
  EXPECT_EQ(trackfile::encodemap(), expected);
  EXPECT_FALSE(editor().modified);

  bytes longer(2000, 0xEE);
  editortest::writebytes(folder / "long.trk", longer);
  ASSERT_EQ(trackfile::writetrack(path("long.trk")), "");
  bytes after = editortest::readbytes(folder / "long.trk");
  ASSERT_EQ(after.size(), 2000u);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), after.begin()));
  EXPECT_TRUE(std::all_of(after.begin() + 1802, after.end(), [](uint8_t b) { return b == 0xEE; }));
}

TEST_F(Files, ReplaysOfBothHeaderFormsKeepHeaderAndInputs) {
  struct row {
    const char* name;
    size_t header;
  } rows[] = {{"game.rpl", 26}, {"older.RPL", 24}};
  sample();
  trackfile::trackbytes track = trackfile::encodemap();
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    bytes original = replay(r.header, 300);
    editortest::writebytes(folder / r.name, original);
    ASSERT_EQ(trackfile::writetrack(path(r.name)), "");
    bytes expected = original;
    std::copy(track.begin(), track.end(), expected.begin() + static_cast<long>(r.header));
    EXPECT_EQ(editortest::readbytes(folder / r.name), expected);
    trackmap::newmap();
    ASSERT_EQ(trackfile::readtrack(path(r.name)), "");
    EXPECT_EQ(trackfile::encodemap(), track);
  }
}

TEST_F(Files, WhatIsNotATrackIsRefusedAndLeftAlone) {
  sample();
  trackfile::trackbytes before = trackfile::encodemap();
  bytes odd = replay(26, 300);
  odd.push_back(0);  // fits neither form now
  editortest::writebytes(folder / "odd.rpl", odd);
  editortest::writebytes(folder / "short.trk", bytes(1801, 1));
  for (const char* name : {"odd.rpl", "short.trk", "missing.trk"}) {
    SCOPED_TRACE(name);
    editor().modified = true;
    EXPECT_NE(trackfile::readtrack(path(name)), "");
    EXPECT_EQ(trackfile::encodemap(), before);
    EXPECT_TRUE(editor().modified);
  }
  EXPECT_NE(trackfile::writetrack(path("odd.rpl")), "");
  EXPECT_EQ(editortest::readbytes(folder / "odd.rpl"), odd);
  EXPECT_TRUE(editor().modified);
}

TEST_F(Files, AFailedSaveLeavesTheOldFileWholeAndNoOtherFileTouched) {
  editortest::writebytes(folder / "kept.trk", bytes(1802, 9));
  editortest::writebytes(folder / "kept.trk.new", bytes(5, 7));  // a file of the user's
  sample();
  editor().modified = true;
  {
    // Files may not grow past 100 bytes while the save runs, so its copy fails.
    filesizelimit limit(100);
    // The message names the file, not the folder the dialog showed.
    EXPECT_EQ(trackfile::writetrack(path("kept.trk")), "Could not save kept.trk: File too large");
  }
  EXPECT_EQ(editortest::readbytes(folder / "kept.trk"), bytes(1802, 9));
  EXPECT_EQ(editortest::readbytes(folder / "kept.trk.new"), bytes(5, 7));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);
  EXPECT_TRUE(editor().modified);
}

TEST_F(Files, PathsTakeBothSeparators) {
  std::filesystem::create_directory(folder / "sub");
  editortest::writebytes(folder / "sub" / "a.trk", bytes(1802, 0));
  EXPECT_TRUE(paths::fileexists(folder.string() + "\\sub\\a.trk"));
  EXPECT_TRUE(paths::fileexists(folder.string() + "/sub/a.trk"));
  EXPECT_EQ(paths::hostpath("C:\\tmp\\x"), "/tmp/x");
  EXPECT_EQ(paths::drivefolder('C'), "/");
  EXPECT_EQ(paths::drivefolder('A'), "");
}

TEST_F(Files, TheCatalogueMustBeWhole) {
  bytes good = editortest::readbytes(testsupport::gamedir() / "xlation.dat");
  ASSERT_EQ(good.size(), 6207u);
  EXPECT_EQ(catalogue::parsecatalogue(good), "");
  EXPECT_EQ(catalogue::tilename(4), "Road N-S");
  EXPECT_TRUE(catalogue::wide(10) && catalogue::high(10));
  EXPECT_TRUE(!catalogue::wide(64) && catalogue::high(64));
  bytes shorter(good.begin(), good.end() - 1);
  EXPECT_NE(catalogue::parsecatalogue(shorter), "");
  bytes huge = good;
  huge[4 * 21 + 2] = 7;  // road 4 seven cells wide
  EXPECT_NE(catalogue::parsecatalogue(huge), "");
  EXPECT_FALSE(catalogue::wide(4));  // the catalogue before stays
}

// A TGA file of the given size with the packets after the header.
bytes tga(int w, int h, const bytes& packets) {
  bytes file(18 + packets.size(), 0);
  std::copy(packets.begin(), packets.end(), file.begin() + 18);
  file[2] = 10, file[12] = static_cast<uint8_t>(w), file[13] = static_cast<uint8_t>(w >> 8);
  file[14] = static_cast<uint8_t>(h), file[15] = static_cast<uint8_t>(h >> 8);
  return file;
}

TEST_F(Files, AtlasPacketsMayCrossRowsButMustFillThePicture) {
  // Pixels are stored blue, green, red, alpha; one run of six fills both rows.
  bytes onerun = {0x85, 1, 2, 3, 4};
  bytes perrow = {0x82, 1, 2, 3, 4, 0x02, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
  for (const bytes& packets : {onerun, perrow}) {
    gfx::image picture;
    ASSERT_EQ(atlas::decodetga(tga(3, 2, packets), picture), "");
    EXPECT_EQ(picture.width, 3);
    EXPECT_TRUE(std::all_of(picture.pixels.begin(), picture.pixels.end(),
                            [](gfx::colour c) { return c == 0x04030201u; }));
  }
  struct row {
    const char* what;
    bytes file;
  } rows[] = {
      {"no header", bytes(10, 0)},
      {"no pixels", tga(0, 5, onerun)},
      {"cut short", tga(3, 3, onerun)},
      {"a literal packet cut short", tga(3, 2, {0x05, 1, 2, 3, 4})},
      {"a size beyond the file", tga(65535, 65535, onerun)},
  };
  for (const row& r : rows) {
    gfx::image picture;
    EXPECT_NE(atlas::decodetga(r.file, picture), "") << r.what;
  }
  editortest::writebytes(folder / "small.tga", tga(3, 2, onerun));
  EXPECT_NE(atlas::loadatlas(path("small.tga")), "");  // smaller than the editor's cells reach
}

}  // namespace
