// The data generator's packer against the game's decoder: every pass kind
// and chains of them unpack, in place as the loader does, to the original.
#include "data/gen/packer.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/packedfile.h"

namespace {

using datagen::bytes;
using datagen::packer::pass;

// In place, as the loader does: the file at the top of a block 64 bytes
// larger than the unpacked size rounded to paragraphs.
bytes unpackinplace(const bytes& file) {
  const uint32_t finalsize = engine::packedfile::unpackedsize(file);
  // Sizes round up to 16, so the file starts on a paragraph of the area and up to 15 filler bytes
  // follow it. With 1000 bytes unpacked and a file of 30, the area is 1008 + 64 = 1072 bytes and
  // the file starts at 1072 - 32 = 1040.
  const uint32_t filebytes = static_cast<uint32_t>((file.size() + 15) & ~size_t{15});
  bytes area(((finalsize + 15) & ~15u) + 64, 0xEE);
  // No sample is two bytes long, so this result and the one for a failed unpack below can never
  // equal the original, and the caller's comparison reports them.
  if (filebytes > area.size()) return {0xB1, 0x6};
  const uint32_t at = static_cast<uint32_t>(area.size() - filebytes);
  std::copy(file.begin(), file.end(), area.begin() + at);
  const auto size = engine::packedfile::unpack(area, at, filebytes);
  if (!size) return {0xDE, 0xAD};
  return bytes(area.begin(), area.begin() + *size);
}

// Repeatable noise: the fixed seed gives the same bytes on every run. Bits 16 and up are taken
// because the low bits of such a generator repeat after short periods. The mask sets how many
// values occur, 0x03 leaving four.
bytes lcg(size_t n, uint32_t seed, uint32_t mask) {
  bytes b(n);
  for (auto& v : b) v = static_cast<uint8_t>(((seed = seed * 1103515245 + 12345) >> 16) & mask);
  return b;
}

struct sample {
  const char* name;
  bytes data;
  bool compressible = true;  // else some forms do not pack into the room
};

std::vector<sample> samples() {
  const std::string prose =
      "Every text of the game comes from a resource file.]}[ No [ Yes ]Please wait...]]]]]      ";
  bytes text;
  for (int i = 0; i < 40; ++i) text.insert(text.end(), prose.begin(), prose.end());
  // Each of the 256 values comes 16 times, so a Huffman code without deltas has no shorter codes
  // to give.
  bytes everyvalue(4096);
  for (size_t i = 0; i < everyvalue.size(); ++i) everyvalue[i] = static_cast<uint8_t>(i);
  bytes ramp(3000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i / 3);
  bytes skewed;  // Fibonacci frequencies: an unlimited code would pass 16 bits
  uint64_t a = 1, b = 1;
  // The counts run 1, 1, 2, 3, 5 and so on up to 17711. Each merge of the two rarest joins the
  // next symbol to all those before it, so the plain Huffman tree is a chain 21 levels deep for
  // these 22 symbols.
  for (int s = 0; s < 22; ++s) {
    skewed.insert(skewed.end(), a, static_cast<uint8_t>(s));
    const uint64_t c = a + b;
    a = b;
    b = c;
  }
  bytes track(1802, 0);
  for (int i = 0; i < 30; ++i) track[300 + i] = 5, track[600 + i] = 5;
  bytes directory;  // names and 32-bit offsets, then texts: what a resource file holds
  for (int i = 0; i < 24; ++i) directory.insert(directory.end(), {'e', static_cast<uint8_t>('a' + i), 'x', 'y'});
  for (int i = 0; i < 24; ++i) directory.insert(directory.end(), {static_cast<uint8_t>(i * 40), 0, 0, 0});
  for (int i = 0; i < 24; ++i) directory.insert(directory.end(), text.begin() + i, text.begin() + i + 40);
  bytes runs;
  // Every seventh run is 400 long, more than one byte can count; the others are 1 to 5.
  // Neighbouring runs differ in value, so they never join.
  for (int i = 0; i < 300; ++i) runs.insert(runs.end(), static_cast<size_t>(i % 7 == 0 ? 400 : i % 5 + 1), static_cast<uint8_t>(i));
  // Long passes go through the decoder's table of several symbols at once.
  bytes longtext;
  for (int i = 0; i < 10; ++i) longtext.insert(longtext.end(), text.begin(), text.end());
  bytes longramp(20000);
  for (size_t i = 0; i < longramp.size(); ++i) longramp[i] = static_cast<uint8_t>(i / 7);
  // The sizes include the edges: nothing at all, a single byte, and 65536, one more than 16 bits
  // can hold.
  return {{"empty", {}},
          {"one byte", {42}},
          {"text", text},
          {"zeros, 64 KB", bytes(65536, 0)},
          {"noise", lcg(5000, 7, 0xff), false},
          {"four values", lcg(5000, 9, 0x03)},
          {"every value equally often", everyvalue, false},
          {"a ramp", ramp, false},
          {"skewed", skewed},
          {"a track", track},
          {"runs of every length", runs},
          {"a resource directory", directory},
          {"a long text", longtext},
          {"thirty-two values, 30 KB", lcg(30000, 11, 0x1f), false},
          {"a long ramp", longramp, false}};
}

TEST(Packer, EveryPassKindUnpacksInPlace) {
  const std::vector<std::vector<pass>> chains = {
      {pass::runlength},
      {pass::runlengthsequences},
      {pass::huffman},
      {pass::huffmandelta},
      {pass::runlengthsequences, pass::huffman},
      {pass::huffmandelta, pass::runlength},
      {pass::runlength, pass::runlengthsequences, pass::huffman},
  };
  for (const auto& s : samples())
    for (size_t c = 0; c < chains.size(); ++c) {
      SCOPED_TRACE(std::string(s.name) + ", chain " + std::to_string(c));
      bytes file;
      try {
        file = datagen::packer::pack(s.data, chains[c]);
      } catch (const std::runtime_error&) {
        // A refusal is allowed for the samples marked false but not required: if the chain does
        // pack, the result must still unpack to the original.
        EXPECT_FALSE(s.compressible) << "refused";
        continue;
      }
      EXPECT_EQ(unpackinplace(file), s.data);
    }
}

TEST(Packer, ItsFormsAreTheOnesAskedFor) {
  const bytes data(1000, 'x');
  // The top bit of byte 8 tells the two run-length forms apart: set when the second argument is
  // false, clear when it is true.
  EXPECT_EQ(datagen::packer::runlengthpass(data, false)[8] & 0x80, 0x80);
  EXPECT_EQ(datagen::packer::runlengthpass(bytes(1000, 'x'), true)[8] & 0x80, 0);
  EXPECT_EQ(datagen::packer::huffmanpass(data, true)[4] & 0x80, 0x80);
  // Passes are applied in the order listed, so the last one is outermost: byte 4 holds the Huffman
  // type although run length was listed first. Byte 0 is the pass count of two with the top bit
  // set.
  const bytes twopasses = datagen::packer::pack(data, {pass::runlength, pass::huffman});
  EXPECT_EQ(twopasses[0], 0x82);
  EXPECT_EQ(twopasses[4], engine::packedfile::huffman);
  EXPECT_LT(datagen::packer::pack(data, {pass::runlength}).size(), 30u);
  // The packed extension is a p and the first two characters of the old one, which keeps it at
  // three.
  EXPECT_EQ(datagen::packer::packedname("main.res"), "main.pre");
  EXPECT_EQ(datagen::packer::packedname("car.3sh"), "car.p3s");
}

}  // namespace
