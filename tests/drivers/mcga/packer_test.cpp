// The one-plane packer: byte-exact codes, bounded output, bundles.
#include "tests/support/mcgafixture.h"

#include "engine/resources.h"

namespace mcgatest {
namespace {

// An empty result means failure and nothing else, since even empty input packs to its end code. On
// success the buffer is cut to the bytes written.
bytes pack(const bytes& data, uint32_t limit = 100000) {
  bytes out(limit);
  int32_t n = driver::shared::packbytes(data.data(), static_cast<uint32_t>(data.size()), out.data(), limit);
  if (n < 0) return {};
  out.resize(static_cast<size_t>(n));
  return out;
}

bytes cat(std::initializer_list<bytes> parts) {
  bytes out;
  for (const bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(Packer, CodesAreByteExact) {
  bytes distinct = counting(300, 1, 0);
  // Overwrites the filler with values that never form a run of four. Neighbours can still be
  // equal, as indices 127 and 128 both hold 127, but a pair stays literal.
  for (size_t i = 0; i < distinct.size(); ++i) distinct[i] = static_cast<uint8_t>(i % 2 ? i : 255 - i);
  struct testcase {
    const char* name;
    bytes data, packed;
  };
  // A positive code n repeats the next byte n times, a negative one copies that many literals, and
  // 0 ends the data. Codes reach 127 at most: 130 sevens become a run of 127 and three literals
  // (FDh is -3), and 300 literals split into 127, 127 and 46 (81h, 81h, D2h).
  const testcase cases[] = {
      {"three equal stay literal", {1, 1, 1, 2}, {0xFC, 1, 1, 1, 2, 0}},
      {"130 equal", bytes(130, 7), {127, 7, 0xFD, 7, 7, 7, 0}},
      {"four equal make a run", {5, 5, 5, 5}, {4, 5, 0}},
      {"run after literals", {1, 2, 9, 9, 9, 9, 9, 3}, {0xFE, 1, 2, 5, 9, 0xFF, 3, 0}},
      {"nothing", {}, {0}},
      {"300 distinct", distinct,
       cat({{0x81}, bytes(distinct.begin(), distinct.begin() + 127), {0x81},
            bytes(distinct.begin() + 127, distinct.begin() + 254), {0xD2}, bytes(distinct.begin() + 254, distinct.end()),
            {0}})},
  };
  for (const testcase& c : cases) EXPECT_EQ(pack(c.data), c.packed) << c.name;
}

TEST(Packer, OutputNeverPassesItsLimit) {
  bytes distinct = counting(1000, 3, 0);
  // The buffer is larger than the limit passed, so a write beyond the limit lands on an EEh byte
  // where the test can see it.
  bytes out(2000, 0xEE);
  EXPECT_EQ(driver::shared::packbytes(distinct.data(), 1000, out.data(), 1000), -1);
  EXPECT_EQ(out[1000], 0xEE);
  EXPECT_EQ(pack(distinct, 1009).size(), 1009u);  // 8 codes, 1000 bytes and the end
}

// A bundle of shapes in a block of its own.
farptr makebundle(const std::vector<entry>& entries, uint32_t spare = 0) {
  // The bundle is put together in host memory and then copied into an engine block; spare adds
  // room behind it that is left unwritten.
  bytes b = bundlebytes(entries);
  farptr block = engine::memory::reservebytes("BUNDLE", static_cast<uint32_t>(b.size()) + spare);
  pc::write(block, b.data(), static_cast<uint32_t>(b.size()));
  return block;
}

// A separate suite name is needed because GoogleTest does not let TEST and TEST_F share one.
class Packing : public Mcga {};

TEST_F(Packing, PackedBundlesDrawTheirSourcePixels) {
  bytes a = {9, 9, 9, 9, 9, 9, 1, 2, 3, 4, 4, 4, 4, 4, 5, 6, 7, 8, 8, 8};  // 5 x 4, runs across rows
  bytes b = counting(64, 5, 2);                                             // 8 x 8, incompressible
  bytes c = {3, 3, 3, 3, 3, 3};                                             // ends in a run
  farptr source = makebundle({shapeentry("aaaa", 5, a), shapeentry("bbbb", 8, b), shapeentry("cc", 3, c)});
  // The bound is asked for before packing, and the destination must be at least this large for
  // packshapes.
  uint32_t bound = driver::shared::packedbound(source);
  farptr packed = engine::memory::reservebytes("PACKED", bound);
  // Reserved right after the destination and guarded, to catch writes that run past it.
  farptr after = engine::memory::reservebytes("AFTER", 32);
  guard(after);
  driver::shared::packshapes(source, packed);
  expectguards();
  EXPECT_EQ(pc::peek32(packed), pc::peek32(source));  // total size kept
  EXPECT_EQ(engine::resources::entrycount(packed), 3);
  // The 15 extra bytes allow for a block size rounded up to 16.
  EXPECT_LE(engine::memory::blockbytes(packed), bound + 15);
  makewindow(16, 16);
  // Draws each entry raw and packed at the same place on a cleared window, so the packer and the
  // unpacking draw routine are checked against each other by their pixels.
  for (int i = 0; i < 3; ++i) {
    mcga::fillrect(0, 0, 16, 16, 0);
    mcga::putshapexy(engine::resources::entrypointer(source, static_cast<uint16_t>(i)), 1, 2);
    image raw = capture();
    mcga::fillrect(0, 0, 16, 16, 0);
    mcga::putpackedxy(engine::resources::entrypointer(packed, static_cast<uint16_t>(i)), 1, 2);
    EXPECT_EQ(capture(), raw) << "entry " << i;
  }
  // The run at the end of "cc" stops at its data: 6 then the end code.
  farptr cc = engine::resources::entrypointer(packed, 2);
  // The codes start 16 bytes into the entry, behind the shape's header.
  EXPECT_EQ(pc::peek8(cc + 16), 6);
  EXPECT_EQ(pc::peek8(cc + 17), 3);
  EXPECT_EQ(pc::peek8(cc + 18), 0);
}

TEST_F(Packing, ADestinationTooSmallEndsTheProgramWithoutWritingPastIt) {
  // The 256 pixels have no runs to shrink, so they cannot fit into 200 bytes.
  farptr source = makebundle({shapeentry("bbbb", 16, counting(256, 7, 1))});
  farptr packed = engine::memory::reservebytes("PACKED", 200);
  farptr after = engine::memory::reservebytes("AFTER", 32);
  guard(after);
  // packshapes is given no size, so the limit has to come from the destination block. The guard
  // check afterwards shows that it stopped in time.
  EXPECT_FATAL(driver::shared::packshapes(source, packed), "packshapes - PACKED SHAPES DO NOT FIT");
  expectguards();
}

}  // namespace
}  // namespace mcgatest
