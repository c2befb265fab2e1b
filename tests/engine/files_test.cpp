// File routines against files in a temporary DOS folder.
#include "engine/files.h"

#include <gtest/gtest.h>

#include "engine/memory.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "tests/support/fatalerror.h"
#include "tests/support/gamefolder.h"

namespace {

using filestest::bytes;
using namespace engine::files;
namespace memory = engine::memory;

class Files : public filestest::GameFolder {};

// Copies machine memory into a vector, so it can be compared with file contents.
bytes block(pc::farptr p, uint32_t n) {
  const auto b = pc::bytes(p, n);
  return bytes(b.begin(), b.end());
}

TEST_F(Files, FileparagraphsRoundsUp) {
  // A paragraph is 16 bytes: 17 bytes take 2, and 40000 take exactly 2500. An empty file gives 0
  // just as a missing one does below, so the quiet form cannot tell them apart.
  struct { size_t length; uint16_t paragraphs; } cases[] = {{0, 0}, {1, 1}, {16, 1}, {17, 2}, {40000, 2500}};
  for (const auto& c : cases) {
    put("a.dat", bytes(c.length, 1));
    EXPECT_EQ(fileparagraphs("a.dat", false), c.paragraphs) << c.length;
  }
  EXPECT_EQ(fileparagraphs("missing.dat", false), 0);
  EXPECT_FATALTEXT(fileparagraphs("missing.dat", true), "missing.dat FILE ERROR");
}

TEST_F(Files, PackedparagraphsReadsTheUnpackedSize) {
  // The size is the three bytes after the first, lowest byte first: 11h is 17 bytes, hence 2
  // paragraphs.
  put("a.pre", bytes{1, 0x11, 0, 0, 9});
  EXPECT_EQ(packedparagraphs("a.pre", false), 2);
  // The third size byte counts too: 010000h is 65536 bytes, or 1000h paragraphs.
  put("b.pre", bytes{1, 0x00, 0x00, 0x01});
  EXPECT_EQ(packedparagraphs("b.pre", false), 0x1000);
  // Three bytes end before the size is complete, which counts as a file error.
  put("short.pre", bytes{1, 2, 3});
  EXPECT_EQ(packedparagraphs("short.pre", false), 0);
  EXPECT_FATALTEXT(packedparagraphs("short.pre", true), "short.pre FILE ERROR");
}

TEST_F(Files, LoadfileatReadsInPiecesUpToTheLimit) {
  const bytes data = pattern(40000);
  put("big.dat", data);
  const pc::farptr at(0x2000, 8);  // the offset stays; the segment steps
  // The limit is above the file's length, so the end of the file stops the reading.
  EXPECT_EQ(loadfileatquiet("big.dat", at, 50000), at);
  EXPECT_EQ(block(at, 40000), data);

  // A known filling, so that a byte written past the limit of 20 would show.
  pc::fill(pc::farptr(0x3000, 0), 0xAA, 64);
  EXPECT_EQ(loadfileatquiet("big.dat", pc::farptr(0x3000, 0), 20), pc::farptr(0x3000, 0));
  EXPECT_EQ(block(pc::farptr(0x3000, 0), 20), bytes(data.begin(), data.begin() + 20));
  EXPECT_EQ(pc::peek8(pc::farptr(0x3000, 20)), 0xAA);  // nothing past the room

  EXPECT_TRUE(loadfileatquiet("missing.dat", at, 10).isnull());
  EXPECT_FATALTEXT(loadfileat("missing.dat", at, 10), "missing.dat FILE ERROR\r");
}

TEST_F(Files, LoadfileUsesTheCacheBeforeTheDisk) {
  put("level.dat", pattern(100));
  const pc::farptr first = loadfilequiet("level.dat");
  ASSERT_FALSE(first.isnull());
  // 100 bytes round up to 7 paragraphs, 112 bytes.
  EXPECT_EQ(memory::blocksize(first), 7);
  EXPECT_EQ(block(first, 100), pattern(100));
  EXPECT_EQ(std::string(memory::slot(memory::arena().inusetop).name), "level.dat");
  // Releasing, unlike freeing, leaves the contents to be found again by file name.
  memory::releasememory(first);
  // With the file gone, the next load can only succeed from memory.
  std::filesystem::remove(folder / "level.dat");
  const pc::farptr again = loadfilequiet("level.dat");
  ASSERT_FALSE(again.isnull());
  EXPECT_EQ(block(again, 100), pattern(100));
  EXPECT_TRUE(loadfilequiet("other.dat").isnull());
}

// Builds a 13-byte packed file whose size appears twice: as the unpacked length at offset 1 and as
// the run's count at offset 11. Each is a single byte, so the size must stay at 255 or below.
bytes rlefile(uint32_t size, uint8_t value) {
  // One run-length pass: escape F0, a 16-bit... plain run: F0 n v.
  return {1, static_cast<uint8_t>(size), 0, 0, 3, 0, 0, 0, 1, 0xF0, 0xF0, static_cast<uint8_t>(size), value};
}

TEST_F(Files, LoadpackedfileUnpacksInItsOwnBlock) {
  put("runs.pxx", rlefile(200, 'r'));
  const uint16_t before = memory::freeparagraphs();
  const pc::farptr b = loadpackedfilequiet("runs.pxx");
  ASSERT_FALSE(b.isnull());
  EXPECT_EQ(memory::blocksize(b), 13);  // 200 bytes: the room of 4 more is given back
  EXPECT_EQ(block(b, 200), bytes(200, 'r'));
  memory::freememory(b);
  // Equal counts show that unpacking left no other block behind.
  EXPECT_EQ(memory::freeparagraphs(), before);
}

TEST_F(Files, LoadpackedfileRefusesBadFilesAndFreesTheBlock) {
  bytes unknown = rlefile(200, 'r');
  unknown[0] = 7;
  bytes toolarge = rlefile(16, 'r');
  // 16 bytes of output need 1 paragraph and 4 are added, 80 bytes in all; this file has 96.
  toolarge.resize(16 * 6, 0);  // more than the 1 + 4 paragraphs of its block
  bytes overrun = rlefile(10, 'r');
  // Offset 11 is the run's count: 200 bytes would go into an output of 10.
  overrun[11] = 200;  // a run past the output
  const struct { const char* name; bytes file; } cases[] = {
      {"unknown.pxx", unknown}, {"toolarge.pxx", toolarge}, {"overrun.pxx", overrun}};
  const uint16_t before = memory::freeparagraphs();
  for (const auto& c : cases) {
    put(c.name, c.file);
    EXPECT_TRUE(loadpackedfilequiet(c.name).isnull()) << c.name;
    // A refused file must give its block back, or each failed load would use up memory.
    EXPECT_EQ(memory::freeparagraphs(), before) << c.name;
    EXPECT_FATALTEXT(loadpackedfile(c.name, true), std::string(c.name) + " INVALID PACK TYPE\r");
  }
  EXPECT_TRUE(loadpackedfilequiet("missing.pxx").isnull());
  EXPECT_FATALTEXT(loadpackedfile("missing.pxx", true), "missing.pxx FILE ERROR");
}

// Watches DOS writes, and can make one of them fail or come back short; keeps
// the order of the handle calls that finish a file (write, commit, close) and
// of the renames.
struct writewatch {
  enum class fault { none, error, shortwrite };
  // The members are static because the interrupt handler is a plain function without an object.
  // Only one watch may exist at a time: a second would save this handler as the DOS vector, and it
  // would then call itself.
  static inline std::vector<uint16_t> pieces;
  static inline std::vector<uint8_t> calls;
  static inline pc::farptr dos;
  static inline fault failing = fault::none;
  static inline int failat = 0;

  static void service(pc::regs& r) {
    if (r.ah == 0x40 || r.ah == 0x68 || r.ah == 0x3E || r.ah == 0x56) calls.push_back(r.ah);
    // Handles 0 to 4 are the standard DOS devices, so a file has 5 or higher.
    if (r.ah == 0x40 && r.bx >= 5) {
      pieces.push_back(r.cx);
      if (failing != fault::none && static_cast<int>(pieces.size()) == failat) {
        // An error sets carry and puts code 1Dh in AX. A short write clears carry and reports half
        // the count, 8192 of 16384. Either way DOS is not called, so nothing of that piece is
        // written.
        r.carry = failing == fault::error;
        r.ax = failing == fault::error ? 0x1D : static_cast<uint16_t>(r.cx / 2);
        return;
      }
    }
    pc::callhandler(dos, r);
  }
  // The failing piece is counted from 1. The old vector has to be read before it is replaced,
  // since the handler passes calls on to it.
  writewatch(fault f, int at) {
    pieces.clear();
    calls.clear();
    failing = f;
    failat = at;
    dos = pc::getvector(0x21);
    pc::setvector(0x21, service);
  }
  ~writewatch() { pc::setvector(0x21, dos); }
};

TEST_F(Files, SavefileWritesSixteenKilobytePieces) {
  const bytes data = pattern(40000);
  pc::write(pc::farptr(0x2000, 0), data.data(), 40000);
  {
    writewatch watch(writewatch::fault::none, 0);
    EXPECT_EQ(savefile("out.dat", pc::farptr(0x2000, 0), 40000), 0);
    // 40000 is twice 16384 plus 7232.
    EXPECT_EQ(writewatch::pieces, (std::vector<uint16_t>{16384, 16384, 7232}));
    // The new file is committed to the disk before it is closed and renamed.
    const std::vector<uint8_t>& calls = writewatch::calls;
    // Five calls finish the new file and at least one rename follows, so fewer than six would make
    // the range below run past the end.
    ASSERT_GE(calls.size(), 6u);
    EXPECT_EQ(std::vector<uint8_t>(calls.begin(), calls.begin() + 5),
              (std::vector<uint8_t>{0x40, 0x40, 0x40, 0x68, 0x3E}));
    // Renaming last means that the final name never stands for a half-written file.
    EXPECT_EQ(calls.back(), 0x56);
  }
  EXPECT_EQ(get("out.dat"), data);
  EXPECT_EQ(savefile("empty.dat", pc::farptr(0x2000, 0), 0), 0);
  EXPECT_TRUE(exists("empty.dat"));
  EXPECT_TRUE(get("empty.dat").empty());
  EXPECT_EQ(savefile("out.dat", pc::farptr(0x2000, 0), 5), 0);  // a new version replaces the old
  EXPECT_EQ(get("out.dat"), bytes(data.begin(), data.begin() + 5));
  for (const char* odd : {"odd.$$$", "odd.$$b"}) {  // names like the ones used on the way
    put(odd, std::string("old"));
    EXPECT_EQ(savefile(odd, pc::farptr(0x2000, 0), 7), 0) << odd;
    EXPECT_EQ(get(odd), bytes(data.begin(), data.begin() + 7)) << odd;
  }
}

TEST_F(Files, SavefileKeepsTheOldFileWhenWritingFails) {
  const std::string text = "the good old track";
  const bytes old(text.begin(), text.end());
  put("keep.trk", old);
  pc::write(pc::farptr(0x2000, 0), pattern(40000).data(), 40000);
  // A DOS error code is handed on as it is. A short write has no code of its own and gives 1.
  const struct { writewatch::fault f; uint16_t result; } cases[] = {
      {writewatch::fault::error, 0x1D}, {writewatch::fault::shortwrite, 1}};
  for (const auto& c : cases) {
    // The second piece fails, so 16384 bytes are already in the new file, which then has to be
    // deleted.
    writewatch watch(c.f, 2);
    EXPECT_EQ(savefile("keep.trk", pc::farptr(0x2000, 0), 40000), c.result);
    EXPECT_EQ(get("keep.trk"), old);
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, 1u) << "no partial file left behind";
  }
  // A disk that is full: DOS takes no byte and reports no error.
  std::filesystem::create_symlink("/dev/full", folder / "keep.$$$");
  // The link bears the name under which the new file is written, so the data goes to a device that
  // is always full. The result is 1, as for a short write.
  EXPECT_EQ(savefile("keep.trk", pc::farptr(0x2000, 0), 40000), 1);
  EXPECT_EQ(get("keep.trk"), old);
  EXPECT_FALSE(std::filesystem::is_symlink(folder / "keep.$$$")) << "the new file is deleted";
  EXPECT_EQ(savefile("nofolder\\x.trk", pc::farptr(0x2000, 0), 10), pc::doserror::pathnotfound);
  pc::setfileattributes("keep.trk", pc::attribute::readonly);
  EXPECT_EQ(savefile("keep.trk", pc::farptr(0x2000, 0), 10), pc::doserror::accessdenied);
  // 18 is the length of the old text, so the refused save changed nothing.
  EXPECT_EQ(get("keep.trk").size(), 18u);
}

TEST_F(Files, FindfirstAndNextKeepTheDirectoryPart) {
  put("tracks/one.trk", std::string("1"));
  put("tracks/two.trk", std::string("2"));
  put("tracks/hidden.trk", std::string("3"));
  pc::setfileattributes("tracks\\hidden.trk", pc::attribute::hidden);
  std::vector<std::string> found;
  for (const char* f = findfirstfile("tracks\\*.trk"); f; f = findnextfile()) found.push_back(f);
  // Hidden files are found too. The folder comes back as it was given in the pattern, while the
  // file names are in upper case.
  EXPECT_EQ(found, (std::vector<std::string>{"tracks\\HIDDEN.TRK", "tracks\\ONE.TRK", "tracks\\TWO.TRK"}));
  EXPECT_EQ(findfirstfile("*.xyz"), nullptr);
  ASSERT_NE(findfirstfile("C:tracks\\one.trk"), nullptr);
  // A drive letter in the pattern is kept in the result as well.
  EXPECT_STREQ(findfirstfile("C:tracks\\one.trk"), "C:tracks\\ONE.TRK");
}

}  // namespace
