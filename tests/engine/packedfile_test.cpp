// The packed-file decoder on hand-made byte sequences: every stage and escape
// kind, the canonical-code edge cases and corrupt passes that must be refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/packedfile.h"

namespace pf = engine::packedfile;
using bytes = std::vector<uint8_t>;

namespace {

// Joins the parts in the order given, so a pass can be written down field by field.
bytes cat(std::initializer_list<bytes> parts) {
  bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
bytes text(const std::string& s) { return bytes(s.begin(), s.end()); }
bytes repeated(uint8_t v, size_t n) { return bytes(n, v); }
// The four bytes that open a pass: its type, then the unpacked size in 24 bits, low byte first. A
// size of 0x10000 is stored as 0, 0, 1.
bytes head(uint8_t type, uint32_t size) {
  return {type, static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size >> 16)};
}

// A run-length pass: head, input length, escape byte, escapes, data.
bytes rlpass(uint32_t outsize, uint8_t escapebyte, const bytes& escapes, const bytes& data) {
  // The length counts the data alone, not the escape bytes that stand before it.
  const uint32_t n = static_cast<uint32_t>(data.size());
  return cat({head(pf::runlength, outsize),
              {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
               static_cast<uint8_t>(n >> 24), escapebyte},
              escapes, data});
}

// Bits written as a string of '0' and '1', most significant bit first.
bytes bitstream(const std::string& bits) {
  // Rounds up to whole bytes and leaves the spare low bits zero: "010110" becomes the single byte
  // 0x58.
  bytes out((bits.size() + 7) / 8, 0);
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  return out;
}

// The length byte holds the longest code length, with deltamode as a flag beside it. counts has
// one entry per length from 1 bit up, and symbols lists the symbols in code order, shortest codes
// first.
bytes hfpass(uint32_t outsize, uint8_t lengthbyte, const bytes& counts, const bytes& symbols, const bytes& stream) {
  return cat({head(pf::huffman, outsize), {lengthbyte}, counts, symbols, stream});
}

// One pass for runcases. area is the room offered to the decoder, which may be smaller than the
// output size in the head, to test the limit.
struct passcase {
  const char* name;
  bytes pass;
  bytes expected;  // empty with ok false: refused
  bool ok = true;
  size_t area = 1024;
};

void runcases(const std::vector<passcase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The filler differs from the expected outputs, so a byte the decoder counts but never writes
    // is noticed.
    bytes area(c.area, 0xEE);
    const auto r = c.pass[0] == pf::runlength ? pf::runlengthpass(c.pass, area) : pf::huffmanpass(c.pass, area);
    // Stops at a mismatch, because the lines below read the result and may do so only when there
    // is one.
    ASSERT_EQ(r.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(*r, c.expected.size());
    EXPECT_EQ(bytes(area.begin(), area.begin() + c.expected.size()), c.expected);
  }
}

// An escape's meaning comes from its place in the pass's list, not from its value. The first takes
// a count and a value, the second writes its value once, the third takes a 16-bit count, and from
// the fourth on escape n writes its value n - 1 times.
constexpr uint8_t E1 = 0xF0, E2 = 0xF1, E3 = 0xF2, E4 = 0xF3;
// Shares a byte with the number of escapes: 3 | noseq means three escapes and no sequence stage.
constexpr uint8_t noseq = pf::nosequencestage;

// The 16-bit count has its low byte first, so 5, 1 is 5 + 256 = 261. With the list E1, E1, E3 the
// value E1 acts as escape 2, its later place, and Q is written once. With a single escape there is
// no sequence marker, so bit 7 makes no difference.
TEST(RunLengthPass, ByteRunEscapes) {
  runcases({
      {"escape 1: count and value", rlpass(5, 1, {E1}, {'A', E1, 3, 'B', 'C'}), text("ABBBC")},
      {"one escape ignores the sequence bit", rlpass(5, 1 | noseq, {E1}, {'A', E1, 3, 'B', 'C'}), text("ABBBC")},
      {"escape 1 with count 0 writes nothing", rlpass(2, 1, {E1}, {'x', E1, 0, 'B', 'y'}), text("xy")},
      {"escape 2 writes its value once", rlpass(3, 2 | noseq, {E1, E2}, {'a', E2, E1, 'b'}), {'a', E1, 'b'}},
      {"escape 3 takes a 16-bit count", rlpass(261, 3 | noseq, {E1, E2, E3}, {E3, 5, 1, 'Z'}), repeated('Z', 261)},
      {"escape 3 with count 0", rlpass(1, 3 | noseq, {E1, E2, E3}, {E3, 0, 0, 'Z', 'q'}), text("q")},
      {"escape 4 writes three", rlpass(3, 4 | noseq, {E1, E2, E3, E4}, {E4, 'Q'}), text("QQQ")},
      {"escape 11 writes ten", rlpass(10, 11 | noseq, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {11, 'w'}), repeated('w', 10)},
      {"a value listed twice counts at its later position",
       rlpass(1, 3 | noseq, {E1, E1, E3}, {E1, 'Q'}), text("Q")},
      {"empty input", rlpass(0, 1, {E1}, {}), {}},
  });
}

// Without bit 7, escape 2 brackets a sequence and the byte after the closing marker says how often
// it stands in all: x, y with 3 gives xyxyxy. Counts 0 and 1 wrap to 256 and 257, so u, v with 1
// gives 514 bytes. This stage runs before the byte runs, which is why E1, 2, k inside a doubled
// sequence ends as four k.
TEST(RunLengthPass, SequenceStage) {
  runcases({
      {"a sequence standing three times", rlpass(8, 2, {E1, E2}, {'a', E2, 'x', 'y', E2, 3, 'b'}), text("axyxyxyb")},
      {"count 0 stands 256 times", rlpass(256, 2, {E1, E2}, {E2, 'z', E2, 0}), repeated('z', 256)},
      {"count 1 stands 257 times", rlpass(514, 2, {E1, E2}, {E2, 'u', 'v', E2, 1}),
       [] { bytes b; for (int i = 0; i < 257; ++i) { b.push_back('u'); b.push_back('v'); } return b; }()},
      {"count 2 stands twice", rlpass(2, 2, {E1, E2}, {E2, 'k', E2, 2}), text("kk")},
      {"an empty sequence writes nothing", rlpass(1, 2, {E1, E2}, {E2, E2, 9, 'e'}), text("e")},
      {"byte runs inside the expanded sequence", rlpass(4, 2, {E1, E2}, {E2, E1, 2, 'k', E2, 2}), text("kkkk")},
      {"bit 7 skips the sequence stage: the marker is escape 2",
       rlpass(3, 2 | noseq, {E1, E2}, {E2, 'x', 'y', 'z'}), text("xyz")},
  });
}

// The number of escapes must be 1 to 11. A pass must also fill exactly the size in its head: five
// bytes where six are announced are refused just like a run that goes too far. In the last area
// case four bytes standing 256 times need 1024 bytes, twice the 512 given.
TEST(RunLengthPass, CorruptPassesAreRefused) {
  std::vector<passcase> cases = {
      {"no escapes", rlpass(1, 0, {}, {'a'}), {}, false},
      {"twelve escapes", rlpass(1, 12, bytes(12, 1), {'a'}), {}, false},
      {"run past the output", rlpass(2, 1, {E1}, {E1, 3, 'B'}), {}, false},
      {"16-bit run past the output", rlpass(100, 3 | noseq, {E1, E2, E3}, {E3, 0xff, 0xff, 'Z'}), {}, false},
      {"output larger than the area", rlpass(2000, 1, {E1}, {E1, 255, 'B'}), {}, false},
      {"output shorter than its head says", rlpass(6, 1, {E1}, {'A', E1, 3, 'B', 'C'}), {}, false},
      {"operands cut off", rlpass(3, 1, {E1}, {E1, 3}), {}, false},
      {"16-bit operands cut off", rlpass(3, 3 | noseq, {E1, E2, E3}, {E3, 3, 0}), {}, false},
      {"sequence never closed", rlpass(4, 2, {E1, E2}, {E2, 'a', 'b'}), {}, false},
      {"sequence without its count", rlpass(4, 2, {E1, E2}, {E2, 'a', E2}), {}, false},
      {"sequence past the area", rlpass(8, 2, {E1, E2}, {E2, 'a', 'b', 'c', 'd', E2, 0}), {}, false, 512},
      {"head only", head(pf::runlength, 0), {}, false},
  };
  bytes longinput = rlpass(1, 1, {E1}, {'a'});
  // Byte 4 is the low byte of the input length, right after the head; only one data byte follows.
  longinput[4] = 200;  // input length past the pass
  cases.push_back({"input length past the pass", longinput, {}, false});
  // The pass announces five escapes but ends after two.
  bytes escapescut = rlpass(0, 5, {E1, E2}, {});
  cases.push_back({"escape bytes cut off", escapescut, {}, false});
  runcases(cases);
}

TEST(RunLengthPass, SixtyFourKilobytesExactly) {
  // Two runs of 0x8000 bytes make 0x10000, a size that no longer fits in 16 bits. The bytes
  // checked below lie on both sides of the seam and at the very end.
  const bytes pass = rlpass(0x10000, 3 | noseq, {E1, E2, E3}, {E3, 0x00, 0x80, 'm', E3, 0x00, 0x80, 'n'});
  bytes area(0x10000);
  ASSERT_EQ(pf::runlengthpass(pass, area), 0x10000u);
  EXPECT_EQ(area[0x7fff], 'm');
  EXPECT_EQ(area[0x8000], 'n');
  EXPECT_EQ(area[0xffff], 'n');
}

// Code lengths 1 to 15 one code each and two of 16 bits: a complete code
// whose length-l code is l-1 ones and a zero.
const bytes longcounts = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2};
// Up to 16 each symbol equals its code's length, so nine bits 111111110 decode to 9. Of the two
// 16-bit codes, 16 is the one ending in zero and 17 is all ones.
const bytes longsymbols = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};

// Codes are given out in rising order, shorter ones first: counts 1, 2 with "abc" make a = 0, b =
// 10, c = 11. In delta mode the sums wrap at a byte: 1, then 1 + 2 = 3, then 3 + 0xff = 2, then 2
// + 1 = 3. In the eight-bit case 255 codes take 0 to 254, so 11111110 is entry 254 with value 1,
// and 111111110 is the first code of nine bits, entry 255 with value 0.
TEST(HuffmanPass, CanonicalCodes) {
  runcases({
      {"plain, lengths 1 and 2", hfpass(4, 2, {1, 2}, text("abc"), bitstream("0" "10" "11" "0")), text("abca")},
      {"delta adds the previous byte", hfpass(4, 2 | pf::deltamode, {1, 2}, {1, 2, 0xff}, bitstream("0" "10" "11" "0")),
       {1, 3, 2, 3}},
      {"all symbols of one length", hfpass(4, 2, {0, 4}, text("wxyz"), bitstream("11" "10" "01" "00")), text("zyxw")},
      {"one symbol of one bit", hfpass(3, 1, {1}, text("q"), bitstream("000")), text("qqq")},
      {"codes of 9 to 16 bits take the bit-by-bit path",
       hfpass(5, 16, longcounts, longsymbols,
              bitstream("111111110" "1111111111111111" "0" "1111111111111110" "1110")),
       {9, 17, 1, 16, 4}},
      {"delta through the long path",
       hfpass(3, 16 | pf::deltamode, longcounts, longsymbols, bitstream("111111110" "111111110" "0")), {9, 18, 19}},
      {"eight-bit codes fill the fast table",
       hfpass(3, 9, [] { bytes c(9, 0); c[7] = 255; c[8] = 1; return c; }(),
              [] { bytes s; for (int i = 0; i < 256; ++i) s.push_back(static_cast<uint8_t>(255 - i)); return s; }(),
              bitstream("00000000" "11111110" "111111110")),
       {255, 1, 0}},
      {"nothing to decode", hfpass(0, 1, {0}, {}, {}), {}},
  });
}

// The 257 symbols would form a complete code, 255/256 + 2/512 = 1, so their number alone is the
// reason to refuse them. Lengths 1, 1 leave the code 11 unassigned; that matters only once the
// stream contains it, in the last case after 1500 good bytes. The long 0x5A stream gives five
// symbols a byte, 15000 in all where 20000 are wanted.
TEST(HuffmanPass, CorruptHeadsAndStreamsAreRefused) {
  runcases({
      {"longest length 0", hfpass(1, 0, {}, {}, {0}), {}, false},
      {"longest length 17", hfpass(1, 17, bytes(17, 0), {}, {0}), {}, false},
      {"three codes of one bit", hfpass(1, 1, {3}, text("abc"), {0}), {}, false},
      {"lengths 1 and 2 over-full", hfpass(1, 2, {1, 3}, text("abcd"), {0}), {}, false},
      {"257 symbols", hfpass(1, 9, [] { bytes c(9, 0); c[7] = 255; c[8] = 2; return c; }(), bytes(257, 0), {0}),
       {}, false},
      {"symbols cut off", hfpass(1, 2, {1, 2}, text("ab"), {}), {}, false},
      {"stream ends early", hfpass(9, 2, {1, 2}, text("abc"), bitstream("10101010")), {}, false},
      {"a code that is not assigned", hfpass(1, 2, {1, 1}, text("ab"), bitstream("11")), {}, false},
      {"no codes at all", hfpass(1, 3, {0, 0, 0}, {}, {0}), {}, false},
      {"output larger than the area", hfpass(2000, 1, {1}, text("q"), bytes(250, 0)), {}, false},
      {"a long stream ends early", hfpass(20000, 2, {1, 2}, text("abc"), bytes(3000, 0x5A)), {}, false, 32768},
      {"a code that is not assigned deep in a long stream",
       hfpass(20000, 2, {1, 1}, text("ab"), cat({bytes(1500, 0x55), {0xFF}, bytes(1500, 0x55)})), {}, false, 32768},
      {"head only", head(pf::huffman, 0), {}, false},
  });
}

TEST(HuffmanPass, SixtyFourKilobytesExactly) {
  // 0x2000 zero bytes hold exactly 0x10000 one-bit codes.
  const bytes pass = hfpass(0x10000, 1, {1}, text("h"), bytes(0x2000, 0));
  bytes area(0x10000);
  ASSERT_EQ(pf::huffmanpass(pass, area), 0x10000u);
  EXPECT_EQ(area[0xffff], 'h');
}

// A Huffman pass whose symbols all have 8-bit codes: the stream is the
// symbols' indexes, so any byte string can be wrapped by hand.
bytes eightbitwrap(const bytes& data) {
  // The data may hold at most 255 different values, since their number has to fit the single count
  // byte. For "ba" the symbols are a, b and the stream is 1, 0.
  bytes counts(8, 0), symbols, stream;
  for (int v = 0; v < 256; ++v)
    if (std::find(data.begin(), data.end(), v) != data.end()) symbols.push_back(static_cast<uint8_t>(v));
  // Entry 7 is the count for eight-bit codes; the shorter lengths stay at zero.
  counts[7] = static_cast<uint8_t>(symbols.size());
  for (uint8_t b : data)
    stream.push_back(static_cast<uint8_t>(std::find(symbols.begin(), symbols.end(), b) - symbols.begin()));
  return hfpass(static_cast<uint32_t>(data.size()), 8, counts, symbols, stream);
}

// Puts the file's own head before the passes: the multipass flag with the number of passes, then
// the final size. first is the pass decoded first, and its output must itself be the next pass.
bytes multipassfile(uint8_t passes, uint32_t finalsize, const bytes& first) {
  return cat({{static_cast<uint8_t>(pf::multipass | passes), static_cast<uint8_t>(finalsize),
               static_cast<uint8_t>(finalsize >> 8), static_cast<uint8_t>(finalsize >> 16)},
              first});
}

struct filecase {
  const char* name;
  bytes file;
  bytes expected;
  bool ok = true;
};

// Decodes in place the way the loader does: the file at the top of an area
// 64 bytes larger than the unpacked size rounded to paragraphs.
TEST(Unpack, FilesOfOneOrSeveralPasses) {
  const bytes runs = rlpass(6, 2, {E1, E2}, {'r', E2, 's', E2, 3, E1, 2, 't'});  // r sss tt
  // Wrapped passes come off from the outside in: three passes are two Huffman layers and then the
  // run-length one. In the sequence case 40 times two bytes plus three z make the 83 in the head.
  // Where the second pass is missing, the first decodes to nothing, which leaves no head to read.
  const std::vector<filecase> cases = {
      {"one pass at offset 0", rlpass(3, 1, {E1}, {E1, 3, 'a'}), text("aaa")},
      {"run-length over Huffman", multipassfile(2, 6, eightbitwrap(runs)), text("rssstt")},
      {"pass count 0 is one pass", multipassfile(0, 3, rlpass(3, 1, {E1}, {E1, 3, 'a'})), text("aaa")},
      {"three passes", multipassfile(3, 6, eightbitwrap(eightbitwrap(runs))), text("rssstt")},
      {"sequence output moved over the pass's own escapes",
       rlpass(83, 2, {E1, E2}, {E2, 'a', 'b', E2, 40, E1, 3, 'z'}),
       [] { bytes b; for (int i = 0; i < 40; ++i) b.insert(b.end(), {'a', 'b'}); b.insert(b.end(), 3, 'z'); return b; }()},
      {"an unknown pass type", cat({head(3, 3), {0, 0, 0, 0}}), {}, false},
      {"pass type 0 behind a multi-pass head", multipassfile(1, 3, cat({head(0, 3), {1, 2, 3}})), {}, false},
      {"final pass larger than the file says", multipassfile(1, 2, rlpass(3, 1, {E1}, {E1, 3, 'a'})), {}, false},
      {"second pass missing", multipassfile(2, 3, eightbitwrap({})), {}, false},
      {"shorter than a head", {1, 3, 0}, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A file shorter than its four-byte head has no size to read, so its area is just the 64 extra
    // bytes.
    const uint32_t finalsize = c.file.size() >= 4 ? pf::unpackedsize(c.file) : 0;
    const uint32_t filebytes = static_cast<uint32_t>((c.file.size() + 15) & ~size_t{15});
    // For an unpacked size of 83 this is 96 + 64 = 160 bytes.
    bytes area(((finalsize + 15) & ~15u) + 64, 0xEE);
    // Without this the unsigned subtraction below would wrap for a file larger than its area.
    ASSERT_LE(filebytes, area.size());
    const uint32_t at = static_cast<uint32_t>(area.size() - filebytes);
    std::copy(c.file.begin(), c.file.end(), area.begin() + at);
    // The length passed is the rounded one, so up to 15 filler bytes follow the file and the
    // decoder has to cope with them. The output starts at the bottom of the same area.
    const auto r = pf::unpack(area, at, filebytes);
    ASSERT_EQ(r.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(*r, c.expected.size());
    EXPECT_EQ(bytes(area.begin(), area.begin() + c.expected.size()), c.expected);
  }
}

TEST(Unpack, RefusesAFileOutsideTheArea) {
  bytes area(64, 0);
  // 60 + 8 ends past the 64 bytes, and offset 65 is already outside even with a length of zero.
  EXPECT_FALSE(pf::unpack(area, 60, 8));
  EXPECT_FALSE(pf::unpack(area, 65, 0));
}

}  // namespace
