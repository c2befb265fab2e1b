// The four-plane packer and the packed blits: the packer's streams byte for
// byte, and packed shapes drawn exactly as their unpacked form on every
// target and across the clip edges.
#include <random>

#include "engine/resources.h"
#include "tests/drivers/ega/fixture.h"
#include "tests/support/fatalerror.h"

namespace egatest {
namespace {

// Packs n bytes placed in memory, followed by the bytes `after`.
bytes pack(const bytes& block, const bytes& after = {0x5A}) {
  bytes memory = block;
  // The packer counts a run on past the end of the block, so the bytes that follow it in memory
  // affect the stream and are placed here under the caller's control.
  memory.insert(memory.end(), after.begin(), after.end());
  farptr at = engine::memory::reservebytes("PACKIN", static_cast<uint32_t>(memory.size()));
  pc::write(at, memory.data(), static_cast<uint32_t>(memory.size()));
  // Twice the size plus 8 leaves room above the bound tested below: a one-byte block gets 10 bytes
  // against a bound of 7.
  bytes out(block.size() * 2 + 8);
  int32_t n = ega::packblock(pc::linear(at), static_cast<uint32_t>(block.size()), out.data(),
                             static_cast<uint32_t>(out.size()));
  // Given back on each call, so the 200 random trials don't pile up blocks in emulated memory.
  engine::memory::freememory(at);
  EXPECT_GE(n, 0);
  // EXPECT_GE lets the function run on after a negative result; without the clamp the cast would
  // turn it into an enormous size.
  out.resize(static_cast<size_t>(std::max(n, 0)));
  return out;
}

// Reads one signed code at a time: a positive code repeats the next byte that many times, a
// negative one copies that many bytes as they stand, and 0 ends the stream. It also stops once n
// bytes are out.
bytes unpack(const bytes& stream, size_t n) {
  bytes out;
  for (size_t at = 0; at < stream.size() && stream[at] != 0 && out.size() < n;) {
    auto code = static_cast<int8_t>(stream[at++]);
    if (code > 0) out.insert(out.end(), static_cast<size_t>(code), stream[at++]);
    else for (int i = 0; i < -code; ++i) out.push_back(stream[at++]);
  }
  return out;
}

bytes concat(std::initializer_list<bytes> parts) {
  bytes all;
  for (const bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST_F(Ega, ThePackerWritesRunsOfFourOrMoreAndLiteralStretches) {
  // With step 1 from 0 no two neighbouring bytes are equal, though values do recur further apart,
  // so no run can form.
  bytes distinct = counting(300, 1, 0);
  // Codes are signed bytes and a stretch holds at most 127 bytes. 200 equal bytes split into 127
  // and 73 (0x7F, 0x49); 300 distinct ones into 127, 127 and 46 (0x81, 0x81, 0xD2).
  const struct {
    const char* what;
    bytes block, after, stream;
  } cases[] = {
      {"eight equal", bytes(8, 7), {0x5A}, {0x08, 7, 0x00}},
      {"three equal", bytes(3, 7), {0x5A}, {0xFD, 7, 7, 7, 0x00}},
      {"two hundred equal", bytes(200, 9), {0x5A}, {0x7F, 9, 0x49, 9, 0x00}},
      {"300 distinct", distinct, {0x5A},
       concat({{0x81}, bytes(distinct.begin(), distinct.begin() + 127), {0x81},
               bytes(distinct.begin() + 127, distinct.begin() + 254), {0xD2}, bytes(distinct.begin() + 254, distinct.end()),
               {0x00}})},
      {"literal, run, literal", {1, 2, 5, 5, 5, 5, 5, 3}, {0x5A}, {0xFE, 1, 2, 0x05, 5, 0xFF, 3, 0x00}},
      // Runs are counted on past the block: a block ending in two equal
      // bytes followed in memory by more of them ends in one-byte stretches.
      {"run into what follows", {4, 6, 6}, {6, 6, 6}, {0xFF, 4, 0xFF, 6, 0xFF, 6, 0x00}},
  };
  for (const auto& c : cases) EXPECT_EQ(pack(c.block, c.after), c.stream) << c.what;
}

TEST_F(Ega, PackedBlocksUnpackToThemselvesWithinTheBound) {
  // The fixed seed makes every run try the same blocks, so a reported trial number can be
  // reproduced.
  std::mt19937 random(19);
  for (int trial = 0; trial < 200; ++trial) {
    bytes block(1 + random() % 700);
    int alphabet = 1 + static_cast<int>(random() % 5);
    // About seven bytes in ten come from an alphabet of one to five values, which mixes runs with
    // literal stretches.
    for (uint8_t& b : block) b = static_cast<uint8_t>(random() % 10 < 7 ? random() % alphabet : random());
    // Repeating the last byte after the block makes the final run appear to continue, the case
    // where the packer must still stop at the block's end.
    bytes stream = pack(block, bytes(1 + random() % 8, block.back()));
    EXPECT_EQ(unpack(stream, block.size()), block) << trial;
    EXPECT_EQ(stream.back(), 0);
    // One code byte per started 127 bytes, plus 5: 700 bytes may take at most 700 + 6 + 5 = 711.
    EXPECT_LE(stream.size(), block.size() + (block.size() + 126) / 127 + 5) << trial;
  }
}

using placedentry = void (*)(farptr, int16_t, int16_t);

// A packed COPY fills its box with the all-one planes as a colour before the
// data: planes that the shape names not at all become 0 too, as if named
// all-zero.
egashape aspackedcopy(egashape s) {
  uint8_t zero = s.planes[0] >> 4, one = s.planes[1] >> 4, data = 0;
  // Without constant planes there is no fill, so planes the shape doesn't name keep their pixels.
  if (zero == 0 && one == 0) return s;
  // Stops at the first entry that feeds no plane, as blitmodel does when it counts blocks.
  for (int k = 0; k < 4 && (s.planes[k] & 15); ++k) data |= s.planes[k] & 15;
  // For {0x30, 0x40, 0, 0}, zero is 3, one is 4 and data is 0, so plane 3 is unnamed and the first
  // byte becomes 0xB0.
  s.planes[0] = static_cast<uint8_t>(s.planes[0] | (~(zero | one | data) & 15) << 4);
  return s;
}

class PackedBlits : public Ega {
 protected:
  // The shapes as a bundle, packed by packshapes; the packed entries in order.
  std::vector<farptr> packall(const std::vector<egashape>& shapes) {
    std::vector<entry> entries;
    for (const egashape& s : shapes)
      entries.push_back({"s", {s.width, s.height, s.hotx, s.hoty, s.posx, s.posy,
                               {s.planes[0], s.planes[1], s.planes[2], s.planes[3]}}, s.data});
    bytes file = bundlebytes(entries);
    farptr source = engine::memory::reservebytes("UNPACKED", static_cast<uint32_t>(file.size()));
    pc::write(source, file.data(), static_cast<uint32_t>(file.size()));
    farptr packed = engine::memory::reservebytes("PACKED", ega::packedbound(source));
    ega::packshapes(source, packed);
    std::vector<farptr> result;
    // Every entry has the same name, so the shapes can only be told apart by index.
    for (uint16_t i = 0; i < shapes.size(); ++i) result.push_back(engine::resources::entrypointer(packed, i));
    return result;
  }
};

// A height from a broken file must not send the packer through gigabytes of
// memory beyond the bundle.
TEST_F(PackedBlits, AShapePastItsBundleIsRefused) {
  egashape s{4, 2, 0, 0, 0, 0, {0x01, 0x02, 0, 0}, bytes(16, 7)};
  // The data still covers height 2; the header now claims 4 * 65535 bytes for each block.
  s.height = 0xFFFF;
  EXPECT_FATAL(packall({s}), "SHAPE PAST ITS BUNDLE");
}

TEST_F(PackedBlits, PackedShapesDrawAsTheirUnpackedFormOnEveryTarget) {
  const struct {
    const char* name;
    op o;
    bool clip;
    placedentry xy;
  } families[] = {
      {"andpacked", op::andop, false, ega::andpackedxy},
      {"putpackedclip", op::copy, true, ega::putpackedclipxy},
      {"putpacked", op::copy, false, ega::putpackedxy},
      {"orpacked", op::orop, false, ega::orpackedxy},
  };
  egashape runs = fourplanes(3, 4);
  // Six equal bytes, then five differing ones, so the streams hold both runs and literals.
  for (size_t i = 0; i < runs.data.size(); ++i) runs.data[i] = static_cast<uint8_t>(i % 11 < 6 ? 0xC3 : 0x10 + i);
  const std::vector<egashape> shapes = {
      runs,
      {2, 3, 0, 0, 0, 0, {0x21, 0xC0, 0, 0}, counting(6)},                 // constant planes
      {2, 3, 0, 0, 0, 0, {0x05, 0x0A, 0x00, 0x30}, counting(2 * (6 + 3))},  // filler after each block
      {2, 2, 0, 0, 0, 0, {0x30, 0x40, 0, 0}, {}},                           // constants only
  };
  std::vector<farptr> packed = packall(shapes);
  struct target {
    const char* name;
    uint8_t planes;
  };
  for (const target t : {target{"hidden page", 15}, {"window", 15}, {"window without plane 1", 13}}) {
    // Only the page is picked by name; t.planes must match the window's mask, since the model
    // skips absent planes by it.
    if (t.planes == 15 && t.name[0] == 'h') ega::drawhidden();
    else makewindow(48, 16, t.planes);
    driver::shared::setclip(11, 37, 2, 12);  // byte columns 1 to 3
    for (size_t k = 0; k < shapes.size(); ++k)
      for (const auto& f : families)
        for (int x = -24; x <= 40; x += 8)
          for (int y : {-3, 0, 5, 11}) {
            const egashape& s = shapes[k];
            // Every x is a multiple of 8, so there is no shift and no spill byte to allow for,
            // unlike the raw blits.
            bool inside = x >= 0 && y >= 0 && x + 8 * s.width <= 48 && y + s.height <= 16;
            if (!f.clip && !inside) continue;
            scribble(6, 16);
            image before = capture(48, 16);
            f.xy(packed[k], static_cast<int16_t>(x), static_cast<int16_t>(y));
            // Only COPY does the colour fill; AND and OR are modelled from the shape as given.
            const egashape& modelled = f.o == op::copy ? aspackedcopy(s) : s;
            ASSERT_EQ(capture(48, 16), blitmodel(before, modelled, x, y, f.o, f.clip, ega::currentwindow(), t.planes))
                << t.name << ", " << f.name << " of shape " << k << " at " << x << "," << y;
          }
    EXPECT_STARTUP_REGISTERS();
  }
  expectguards();
}

TEST_F(PackedBlits, HotAndPosEntriesPlaceLikeTheRawOnes) {
  egashape s = fourplanes(1, 3);
  s.hotx = 8;
  s.hoty = 2;
  // The hotspot is subtracted from the given point: (32, 4) less (8, 2) puts the top-left at (24,
  // 2). The pos entries use (16, 5) directly.
  s.posx = 16;
  s.posy = 5;
  farptr shape = packall({s})[0];
  makewindow(48, 16);
  const struct {
    op o;
    placedentry hot;
    void (*pos)(farptr);
    bool clip;
  } families[] = {{op::andop, ega::andpackedhot, ega::andpackedpos, false},
                  {op::copy, ega::putpackedhot, ega::putpackedpos, false},
                  {op::copy, ega::putpackedcliphot, ega::putpackedclippos, true},
                  {op::orop, ega::orpackedhot, ega::orpackedpos, false}};
  for (const auto& f : families) {
    // The window isn't scribbled again between families, so each draw is modelled on what the
    // previous ones left.
    image before = capture();
    f.hot(shape, 32, 4);
    EXPECT_EQ(capture(), blitmodel(before, s, 24, 2, f.o, f.clip, ega::currentwindow()));
    before = capture();
    f.pos(shape);
    EXPECT_EQ(capture(), blitmodel(before, s, 16, 5, f.o, f.clip, ega::currentwindow()));
  }
}

}  // namespace
}  // namespace egatest
