// Resource directories, resource files and texts.
#include "engine/resources.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/memory.h"
#include "engine/texts.h"
#include "tests/support/gamefolder.h"

namespace {

using filestest::bytes;
namespace res = engine::resources;
namespace memory = engine::memory;
namespace texts = engine::texts;

// One entry for directory() to pack; the tests give entries differing first bytes, so reading one
// byte tells which entry a lookup found.
struct item {
  std::string name;  // stored as given, up to four bytes (NULs allowed)
  bytes data;
};

// Appends the value low byte first: 70000 (11170h) becomes 70 11 01 00.
void put32(bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Builds the directory image: total size (4 bytes), entry count (2), all names (4 each), all
// offsets (4 each), then the data. Offsets count from the start of the data, so entries of 2, 1
// and 1 bytes get 0, 2 and 3.
bytes directory(const std::vector<item>& items) {
  bytes names, offsets, data;
  for (const auto& i : items) {
    // Names are cut at four bytes or filled up with NULs; a test that wants blank padding must
    // spell the blanks out.
    for (size_t k = 0; k < 4; ++k) names.push_back(k < i.name.size() ? static_cast<uint8_t>(i.name[k]) : 0);
    // The offset has to be taken before this entry's data is appended, while data.size() is still
    // its start.
    put32(offsets, static_cast<uint32_t>(data.size()));
    data.insert(data.end(), i.data.begin(), i.data.end());
  }
  bytes out;
  // The 6 is the size field and the count, so the total includes its own four bytes.
  put32(out, static_cast<uint32_t>(6 + names.size() + offsets.size() + data.size()));
  out.push_back(static_cast<uint8_t>(items.size()));
  out.push_back(static_cast<uint8_t>(items.size() >> 8));
  out.insert(out.end(), names.begin(), names.end());
  out.insert(out.end(), offsets.begin(), offsets.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

class Resources : public filestest::GameFolder {
 protected:
  pc::farptr load(const bytes& b, const char* name = "test.res") {
    const pc::farptr p = memory::reservebytes(name, static_cast<uint32_t>(b.size()));
    pc::write(p, b.data(), static_cast<uint32_t>(b.size()));
    return p;
  }
  static uint8_t first(pc::farptr p) { return pc::peek8(p); }
};

TEST_F(Resources, KeysArePaddedWithBlanksAndMatchNulPadding) {
  const pc::farptr dir = load(directory({{"ab  ", {1}}, {std::string("cd\0\0", 4), {2}}, {"long", {3}}, {"x", {4}}}));
  // A value of 0 means the key must not be found. Keys count up to four characters, so "longer"
  // finds "long", while "a" must not match "ab" as a prefix.
  const struct { const char* key; int value; } cases[] = {
      {"ab", 1}, {"ab  ", 1}, {"cd", 2}, {"cd  ", 2}, {"long", 3}, {"longer", 3}, {"x", 4}, {"", 0}, {"a", 0}, {"c", 0},
  };
  for (const auto& c : cases) {
    const pc::farptr p = res::locateentry(dir, c.key);
    if (c.value == 0) EXPECT_TRUE(p.isnull()) << c.key;
    else EXPECT_EQ(first(p), c.value) << c.key;
  }
  // Padding the key in place would write past this array; the memcmp below checks that the
  // caller's bytes stay as they were.
  char shortkey[3] = {'a', 'b', '\0'};  // not a byte of room to pad in
  EXPECT_FALSE(res::locateentry(dir, shortkey).isnull());
  EXPECT_EQ(std::memcmp(shortkey, "ab", 3), 0);
}

TEST_F(Resources, CountsNamesAndOffsets) {
  EXPECT_TRUE(res::locateentry(load(directory({})), "any").isnull());
  const pc::farptr dir = load(directory({{"one", {1, 1}}, {"two", {2}}, {"thr", {3}}}));
  EXPECT_EQ(res::entrycount(dir), 3);
  EXPECT_EQ(first(res::entrypointer(dir, 2)), 3);
  EXPECT_EQ(first(res::locateentry(dir, "thr")), 3);  // the last entry
  EXPECT_TRUE(res::entrypointer(dir, 3).isnull());
  // The offset table behind the names (0, 2, 3) is never read as a name:
  // "\x02" would match the stored offset 2 padded with NUL bytes.
  EXPECT_TRUE(res::locateentry(dir, "\x02").isnull());
  const pc::farptr p = res::locateentry(dir, "two");
  // An offset below 16 shows a normalised pointer, with the rest of the address carried by the
  // segment.
  EXPECT_LT(p.off, 16);
  // 6 bytes of header, 24 for three names and three offsets, then the 2 data bytes of "one".
  EXPECT_EQ(pc::linear(p), pc::linear(dir) + 6 + 24 + 2);
}

TEST_F(Resources, EntriesPastSixtyFourKilobytesAreNormalised) {
  // The first entry alone is longer than a 16-bit offset can span, so the address of "far" must be
  // worked out across segments.
  const pc::farptr dir = load(directory({{"big", bytes(70000, 9)}, {"far", {7}}}), "big.res");
  const pc::farptr p = res::locateentry(dir, "far");
  EXPECT_LT(p.off, 16);
  EXPECT_EQ(pc::linear(p), pc::linear(dir) + 6 + 16 + 70000);
  EXPECT_EQ(first(p), 7);
}

TEST_F(Resources, DirectoriesReachingOutOfTheirBlockHoldNothing) {
  bytes badcount = directory({{"a", {1}}});
  // Byte 4 is the low byte of the count. 255 entries would need 2040 bytes for names and offsets
  // alone.
  badcount[4] = 0xff;  // 255 entries in a block of two paragraphs
  bytes badoffset = directory({{"a", {1}}, {"b", {2}}});
  // Past the header (6), two names (8) and the offset of a (4) lies the offset of b; its two low
  // bytes become FFFFh, or 65535.
  badoffset[6 + 8 + 4] = 0xff;  // entry b far behind the block
  badoffset[6 + 8 + 5] = 0xff;
  const pc::farptr count = load(badcount, "count.res");
  EXPECT_EQ(res::entrycount(count), 0);
  EXPECT_TRUE(res::locateentry(count, "a").isnull());
  const pc::farptr offset = load(badoffset, "offset.res");
  // A bad offset costs just its own entry; a is still found.
  EXPECT_EQ(first(res::locateentry(offset, "a")), 1);
  EXPECT_TRUE(res::locateentry(offset, "b").isnull());
  EXPECT_TRUE(res::entrypointer(offset, 1).isnull());
  EXPECT_FATALTEXT(res::locateshape(offset, "b"), "locateshape - b    SHAPE NOT FOUND\r\n");
  const bytes tiny = {1, 2, 3};
  // Three bytes cannot even hold the six-byte header, so the count is 0.
  EXPECT_EQ(res::entrycount(std::span<const uint8_t>(tiny)), 0);
}

TEST_F(Resources, FatalLookupsAndLists) {
  const pc::farptr dir = load(directory({{"aaaa", {1}}, {"bb", {2}}, {"cccc", {3}}}));
  EXPECT_FATALTEXT(res::locateshape(dir, "zz"), "locateshape - zz   SHAPE NOT FOUND\r\n");
  EXPECT_FATALTEXT(res::locatesound(dir, "sfx1"), "locatesound - sfx1 SOUND NOT FOUND\r\n");
  pc::farptr found[3];
  // The list is a run of four-character names without separators, so "bb" needs its two blanks.
  // Pointers are stored in the order asked for, not in directory order, and the last one is
  // returned.
  const pc::farptr last = res::locateshapes(dir, "ccccaaaabb  ", found);
  EXPECT_EQ(first(found[0]), 3);
  EXPECT_EQ(first(found[1]), 1);
  EXPECT_EQ(first(found[2]), 2);
  EXPECT_EQ(last, found[2]);
  EXPECT_TRUE(res::locateshapes(dir, "", found).isnull());
}

bytes withnul(const std::string& s) {
  bytes b(s.begin(), s.end());
  b.push_back(0);
  return b;
}

TEST_F(Resources, OpenresourcePrefersThePlainFileAndKeepsItCached) {
  put("menu.res", directory({{"edos", withnul("plain")}}));
  // The same directory packed: one run-length pass of plain bytes.
  const bytes plain = directory({{"edos", withnul("packed")}});
  // The size is written as a single byte, which is enough here: 6 + 4 + 4 + 7 = 21.
  bytes packed = {1, static_cast<uint8_t>(plain.size()), 0, 0,
                  static_cast<uint8_t>(plain.size()), 0, 0, 0, 0x81, 0xF0};
  packed.insert(packed.end(), plain.begin(), plain.end());
  // The two menu files hold different texts, so the text read back tells which file was opened.
  put("menu.pre", packed);
  put("only.pre", packed);

  const pc::farptr menu = texts::openresource("menu");
  // locatetext puts an "e" before the name, so "dos" finds "edos"; locateitem below takes the full
  // name.
  EXPECT_EQ(pc::peekstring(texts::locatetext(menu, "dos")), "plain");
  texts::closeresource(menu);
  // With menu.res gone, a fresh read could only find menu.pre and give "packed"; "plain" therefore
  // proves that the closed resource was kept in memory.
  std::filesystem::remove(folder / "menu.res");
  const pc::farptr again = texts::openresource("menu");
  EXPECT_EQ(pc::peekstring(texts::locatetext(again, "dos")), "plain") << "from the cache";
  const pc::farptr only = texts::openresource("only");
  EXPECT_EQ(pc::peekstring(texts::locateitem(only, "edos")), "packed");
  EXPECT_FATALTEXT(texts::locatetext(only, "xyz"), "locateshape - exyz SHAPE NOT FOUND\r\n");
  EXPECT_FATALTEXT(texts::openresource("none"), "none.res FILE ERROR\r");
}

TEST_F(Resources, CopytextFitsTheBuffer) {
  const pc::farptr dir = load(directory({{"ehi", withnul("hello there")}}));
  char buffer[6];
  // Six bytes hold five characters and the closing NUL, so the text is cut to "hello".
  texts::copytext(buffer, sizeof buffer, texts::locatetext(dir, "hi"));
  EXPECT_STREQ(buffer, "hello");
  char big[32];
  texts::copytext(big, sizeof big, texts::locatetext(dir, "hi"));
  EXPECT_STREQ(big, "hello there");
}

}  // namespace
