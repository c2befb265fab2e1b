/*
 * Rewrites loaded bundles of shapes one entry at a time: the header is read into a local copy,
 * width times height gives the byte count, and the pixels go through a vector before being written
 * back. The reordering passes change pixels but leave the header, so the nibble naming the stored
 * order survives them, and a second run over the same bundle would scramble it. The four-plane
 * conversion instead builds a whole new bundle in a vector and writes it once. The last step hands
 * a one-byte-per-pixel bundle to the current driver and frees the source.
 */
#include "engine/shapeconv.h"

#include <vector>

#include "drivers/mcga/driver.h"
#include "engine/memory.h"
#include "engine/resources.h"

namespace engine::shapeconv {
namespace {

using pc::farptr;

driver::shape header(farptr entry) {
  driver::shape s;
  pc::read(entry, &s, sizeof s);
  return s;
}

// Pixels start right behind the entry's header; the huge pointer lets a shape run past a segment's
// end.
farptr data(farptr entry) { return pc::huge(entry, driver::shapeheader); }
uint8_t highnibble(uint8_t b) { return b >> 4; }

// Rewrites n bytes at p from stored order into rows through the work buffer.
void torows(farptr p, uint8_t code, uint32_t w, uint32_t h, std::vector<uint8_t>& work) {
  uint32_t n = w * h;
  // The reordering cannot be done in place, as a write would destroy a byte still to be read, so
  // the stored bytes are copied first. A zero width or height moves nothing.
  std::vector<uint8_t> stored(n);
  pc::read(p, stored.data(), n);
  work.assign(n, 0);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) work[y * w + x] = stored[storedoffset(code, w, h, x, y)];
  pc::write(p, work.data(), n);
}

}  // namespace

uint32_t storedoffset(uint8_t code, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  switch (code) {
    case columns: return x * h + y;
    // Each column holds its even rows, then its odd ones. With h = 5, rows 0, 2, 4 land at 0, 1, 2
    // and rows 1, 3 at (5 + 1) / 2 = 3 and (5 + 3) / 2 = 4.
    case columnsevenfirst: return y % 2 == 0 ? x * h + y / 2 : x * h + (h + y) / 2;
    // All even rows come first, column by column, then all odd rows. With w = 2 and h = 5 a column
    // has 3 even and 2 odd rows, so pixel (1, 3) is at 2 * 3 + 1 * 2 + 1 = 9, the last of the ten
    // bytes.
    case twoblocks: {
      uint32_t even = (h + 1) / 2, odd = h / 2;
      return y % 2 == 0 ? x * even + y / 2 : w * even + x * odd + (y - 1) / 2;
    }
    default: return y * w + x;
  }
}

uint16_t reordershapes(farptr bundle, farptr work) {
  // Only the size of the work block is used, as the limit for one shape; the bytes themselves pass
  // through the vector.
  uint32_t room = memory::blockbytes(work);
  std::vector<uint8_t> buffer;
  for (uint16_t i = 0; i < resources::entrycount(bundle); ++i) {
    farptr entry = resources::entrypointer(bundle, i);
    driver::shape s = header(entry);
    // The plane bytes begin at header offset 12, so bytes 14 and 15 are planes[2] and planes[3].
    uint8_t code = highnibble(s.planes[layoutbyte - 12]);
    if (highnibble(s.planes[keepbyte - 12]) != 0 || code == rows) continue;
    uint32_t n = static_cast<uint32_t>(s.width) * s.height;
    // Shapes before this one have already been rewritten when the pass stops here.
    if (code > twoblocks || n > room) return 1;
    torows(data(entry), code, s.width, s.height, buffer);
  }
  return 0;
}

void unflipshapes(farptr bundle, farptr work) {
  uint32_t room = memory::blockbytes(work);
  std::vector<uint8_t> buffer;
  for (uint16_t i = 0; i < resources::entrycount(bundle); ++i) {
    farptr entry = resources::entrypointer(bundle, i);
    driver::shape s = header(entry);
    // Here the nibble is a bit set, one bit per plane block: 5 means blocks 0 and 2 are stored by
    // columns, at 0 and 2n behind the header.
    uint8_t flipped = highnibble(s.planes[layoutbyte - 12]);
    if (highnibble(s.planes[keepbyte - 12]) != 0 || flipped == 0) continue;
    uint32_t n = static_cast<uint32_t>(s.width) * s.height;
    if (n > room) continue;  // the loader refuses such files before this pass
    for (int k = 0; k < 4; ++k)
      if (flipped & (1 << k)) torows(pc::huge(data(entry), static_cast<int32_t>(k * n)), columns, s.width, s.height, buffer);
  }
}

// The limit keeps a shape's pixels at 64000 bytes or fewer.
uint32_t chunkybytes(uint32_t f) { return f > 0 && f <= 8000 ? 8 * f : 0; }

void planartochunky(farptr source, farptr destination) {
  uint16_t n = resources::entrycount(source);
  uint32_t limit = memory::blockbytes(destination);
  std::vector<uint8_t> out(driver::bundledirsize(n), 0);
  // Count and keys are copied unchanged; the total size in front and the offsets behind them are
  // filled in below.
  pc::read(pc::huge(source, 4), out.data() + 4, 2 + 4 * n);
  for (uint16_t i = 0; i < n; ++i) {
    // Offsets count from the end of the directory, so the directory's own size is taken off.
    uint32_t offset = static_cast<uint32_t>(out.size()) - driver::bundledirsize(n);
    for (int b = 0; b < 4; ++b) out[6 + 4 * n + 4 * i + b] = static_cast<uint8_t>(offset >> (8 * b));
    farptr entry = resources::entrypointer(source, i);
    driver::shape s = header(entry);
    uint32_t f = static_cast<uint32_t>(s.width) * s.height;
    uint32_t pixels = chunkybytes(f);
    if (out.size() + driver::shapeheader + pixels > limit) break;  // never past the block
    driver::shape d = s;
    // Eight pixels per plane byte. When pixels follow, the width is at most 8000, so the product
    // fits 16 bits.
    d.width = static_cast<uint16_t>(s.width * 8);
    if (pixels == 0) d.height = 0;  // no pixels follow: nothing to draw or pack
    const uint8_t* h = reinterpret_cast<const uint8_t*>(&d);
    out.insert(out.end(), h, h + 12);
    // The plane bytes are cleared because the result has no planes; their layout and keep nibbles
    // then read as zero.
    out.insert(out.end(), 4, 0);
    if (pixels == 0) continue;
    size_t at = out.size();
    // Pixels start from this base value, and the planes can only add bits to it.
    out.resize(at + pixels, static_cast<uint8_t>(highnibble(s.planes[1])));
    std::vector<uint8_t> block(f);
    for (int k = 0; k < 4; ++k) {
      // The low nibble holds the colour bits this block sets; zero ends the list. From base 0, a
      // pixel set in blocks with masks 1 and 4 becomes 5.
      uint8_t planes = s.planes[k] & 0x0F;
      if (planes == 0) break;
      pc::read(pc::huge(data(entry), static_cast<int32_t>(k * f)), block.data(), f);
      // The high bit is the leftmost pixel: 0x41 at j = 2 sets pixels 17 and 23.
      for (uint32_t j = 0; j < f; ++j)
        for (int bit = 0; bit < 8; ++bit)
          if (block[j] & (0x80 >> bit)) out[at + 8 * j + bit] |= planes;
    }
  }
  uint32_t total = static_cast<uint32_t>(out.size());
  for (int b = 0; b < 4; ++b) out[b] = static_cast<uint8_t>(total >> (8 * b));
  pc::write(destination, out.data(), total);
}

void recolourshapes(farptr bundle, const uint8_t* table16) {
  for (uint16_t i = 0; i < resources::entrycount(bundle); ++i) {
    farptr entry = resources::entrypointer(bundle, i);
    driver::shape s = header(entry);
    uint32_t n = static_cast<uint32_t>(s.width) * s.height;
    if (n == 0) continue;
    std::vector<uint8_t> pixels(n);
    pc::read(data(entry), pixels.data(), n);
    // The mask keeps the index inside the sixteen-entry table, whatever the upper bits held.
    for (uint8_t& p : pixels) p = table16[p & 0x0F];
    pc::write(data(entry), pixels.data(), n);
  }
}

farptr convertbundle(const char* name, farptr bundle) {
  const driver::entries& d = *driver::current;
  const char* mapkey = d.colours.colourcount == 4 ? "!cg0" : "!eg0";
  farptr map = resources::locateentry(bundle, mapkey);
  // The map lies in the source bundle, so it must be set before that is freed, and before the
  // conversion.
  if (!map.isnull() && d.setcolourmap) d.setcolourmap(pc::huge(map, driver::shapeheader));
  // The size is in paragraphs; the bundle's first four bytes hold it in bytes.
  uint16_t size = d.convertedsize(bundle);
  farptr block = memory::reservememory(memory::stripdirectory(name), size);
  pc::poke32(block, static_cast<uint32_t>(size) * 16);
  d.converttonative(bundle, block);
  memory::freememory(bundle);
  // Callers must use this returned pointer, since the block may have moved.
  return memory::movememorydown(block);
}

}  // namespace engine::shapeconv
