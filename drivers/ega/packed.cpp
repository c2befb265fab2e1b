// Packed EGA shapes: the shape header, then one run-length stream for each
// data block, drawn on whole byte columns after the constant planes; and the
// four-plane packer that makes them when a shape file is loaded packed.
#include <algorithm>
#include <vector>

#include "drivers/ega/ega.h"
#include "drivers/ega/planar.h"
#include "engine/exitlist.h"
#include "engine/memory.h"
#include "engine/resources.h"

namespace ega {
namespace {

using namespace planar;

// Reads one stream: codes 1 to 127 repeat the next byte, -1 to -128 take that
// many bytes as they are, 0 ends it. A stream never gives more than the
// block's bytes: a code that runs past them is cut there, and the end code
// that follows is taken.
class decoder {
 public:
  decoder(uint32_t at, uint32_t total) : at(at), total(total) {}
  bool next(uint8_t& out) {
    if (produced == total) return false;
    if (left == 0 && !startcode()) return false;
    out = literal ? src(at++) : runbyte;
    --left;
    ++produced;
    return true;
  }
  // The address after the stream's end.
  uint32_t end() {
    for (uint8_t b; next(b);) {}
    if (!ended && src(at) == 0) ++at;
    ended = true;
    return at;
  }

 private:
  bool startcode() {
    auto code = static_cast<int8_t>(src(at++));
    if (code == 0) {
      ended = true;
      total = produced;
      return false;
    }
    literal = code < 0;
    left = literal ? static_cast<uint32_t>(-static_cast<int32_t>(code)) : static_cast<uint32_t>(code);
    if (!literal) runbyte = src(at++);
    return true;
  }

  const source src;
  uint32_t at, total, produced = 0, left = 0;
  bool literal = false, ended = false;
  uint8_t runbyte = 0;
};

// The part of the shape drawn: rows from skip on, columns [leftcut, width -
// rightcut), to the destination offset first.
struct drawnpart {
  int32_t skip = 0, rows = 0, leftcut = 0, rightcut = 0;
  uint16_t first = 0, step = 0;
};

// Decodes each stream of the shape and hands put(destination offset, byte)
// the bytes that fall inside the drawn part; planesof(k) are the planes the
// stream of block k is decoded into, once each (none: read through only).
template <class P, class F>
void eachstream(const placed& p, const drawnpart& v, P planesof, F put) {
  uint32_t width = p.header.width, total = width * p.header.height;
  uint32_t at = p.data;
  for (int k = 0; k < listedblocks(p.header); ++k) {
    planesof(k, [&](int plane) {
      decoder d(at, total);
      uint32_t n = 0;
      for (uint8_t b; d.next(b); ++n) {
        int32_t row = static_cast<int32_t>(n / width), column = static_cast<int32_t>(n % width);
        if (row >= v.skip + v.rows) break;
        if (row < v.skip || column < v.leftcut || column >= static_cast<int32_t>(width) - v.rightcut) continue;
        put(plane, static_cast<uint16_t>(v.first + (row - v.skip) * v.step + column - v.leftcut), b);
      }
    });
    decoder d(at, total);
    at = d.end();
  }
}

void drawstreams(const placed& p, const drawnpart& v, blitmode m) {
  const driver::window& c = currentwindow();
  if (onscreen(c)) {
    pc::egaadapter& vga = pc::ega();
    if (m != blitmode::copymode) graphics(datarotate, functionof(m));
    eachstream(
        p, v,
        [&](int k, auto decode) {
          setmapmask(p.header.planes[k] & 0x0F);
          decode(-1);
        },
        [&](int, uint16_t at, uint8_t b) {
          vga.read(at);
          vga.write(at, b);
        });
    graphics(datarotate, replace);
    return;
  }
  eachstream(
      p, v,
      [&](int k, auto decode) {
        for (int plane = 3; plane >= 0; --plane)
          if ((p.header.planes[k] >> plane & 1) && planesegment(c, plane) != 0) decode(plane);
      },
      [&](int plane, uint16_t at, uint8_t b) {
        uint8_t& d = planebyte(planesegment(c, plane), at);
        d = combined(d, b, m);
      });
}

// The constant planes first, as a rectangle over the box.
void constants(const placed& p, blitmode m, bool clip) {
  uint8_t zero = p.header.planes[0] >> 4, one = p.header.planes[1] >> 4;
  if (zero == 0 && one == 0) return;
  auto x = static_cast<int16_t>(p.x), y = static_cast<int16_t>(p.y);
  auto w = static_cast<int16_t>(8 * p.header.width), h = static_cast<int16_t>(p.header.height);
  if (m == blitmode::andmode) andrectnc(x, y, w, h, static_cast<uint16_t>(~zero & 0x0F));
  else if (m == blitmode::ormode) orrectnc(x, y, w, h, one);
  else if (clip) fillrect(x, y, w, h, one);
  else fillrectnc(x, y, w, h, one);
}

void packed(farptr shape, place how, int16_t x, int16_t y, blitmode m, bool clip) {
  placed p = placeshape(shape, how, x, y);
  if (p.header.width == 0 || p.header.height == 0) return;
  constants(p, m, clip);
  const driver::window& c = currentwindow();
  int32_t u = bytecolumn(p.x), top = p.y, width = p.header.width;
  drawnpart v;
  v.rows = p.header.height;
  if (clip) {
    v.skip = std::max<int32_t>(0, c.cliptop - top);
    v.rows = std::min<int32_t>(v.rows, c.clipbottom - top) - v.skip;
    v.leftcut = std::max<int32_t>(0, c.clipleftbyte - u);
    v.rightcut = std::max<int32_t>(0, u + width - c.cliprightbyte);
    if (v.rows <= 0 || v.leftcut + v.rightcut >= width) return;
  }
  v.first = static_cast<uint16_t>(rowoffset(c, top + v.skip) + u + v.leftcut);
  v.step = c.bytesperrow;
  drawstreams(p, v, m);
}

}  // namespace

void andpackedhot(farptr s, int16_t x, int16_t y) { packed(s, place::hot, x, y, blitmode::andmode, false); }
void andpackedxy(farptr s, int16_t x, int16_t y) { packed(s, place::xy, x, y, blitmode::andmode, false); }
void andpackedpos(farptr s) { packed(s, place::pos, 0, 0, blitmode::andmode, false); }
void putpackedcliphot(farptr s, int16_t x, int16_t y) { packed(s, place::hot, x, y, blitmode::copymode, true); }
void putpackedclipxy(farptr s, int16_t x, int16_t y) { packed(s, place::xy, x, y, blitmode::copymode, true); }
void putpackedclippos(farptr s) { packed(s, place::pos, 0, 0, blitmode::copymode, true); }
void putpackedhot(farptr s, int16_t x, int16_t y) { packed(s, place::hot, x, y, blitmode::copymode, false); }
void putpackedxy(farptr s, int16_t x, int16_t y) { packed(s, place::xy, x, y, blitmode::copymode, false); }
void putpackedpos(farptr s) { packed(s, place::pos, 0, 0, blitmode::copymode, false); }
void orpackedhot(farptr s, int16_t x, int16_t y) { packed(s, place::hot, x, y, blitmode::ormode, false); }
void orpackedxy(farptr s, int16_t x, int16_t y) { packed(s, place::xy, x, y, blitmode::ormode, false); }
void orpackedpos(farptr s) { packed(s, place::pos, 0, 0, blitmode::ormode, false); }

int32_t packblock(uint32_t start, uint32_t n, uint8_t* out, uint32_t limit) {
  const source src;
  uint32_t put = 0;
  bool overflow = false;
  auto emit = [&](uint8_t b) {
    if (put < limit) out[put] = b;
    else overflow = true;
    ++put;
  };
  // Runs are counted on past the block's end; only whether they pass 3 and
  // how far they reach into what is left matters, so counting stops there.
  auto run = [&](uint32_t at, uint32_t cap) {
    uint32_t r = 1;
    while (r < cap && src(at + r) == src(at)) ++r;
    return r;
  };
  uint32_t left = n, p = start, stretch = start, stretched = 0;
  for (;;) {
    uint32_t r = run(p, std::max<uint32_t>(left, 4));
    if (r <= 3 && stretched < left) {
      ++stretched;
      ++p;
      continue;
    }
    while (stretched > 0) {
      uint32_t piece = std::min<uint32_t>(stretched, driver::packedmaxliteral);
      emit(static_cast<uint8_t>(-static_cast<int32_t>(piece)));
      for (uint32_t i = 0; i < piece; ++i) emit(src(stretch + i));
      stretch += piece;
      stretched -= piece;
      left -= piece;
    }
    r = std::min(r, left);
    while (r > static_cast<uint32_t>(driver::packedmaxrun)) {
      emit(driver::packedmaxrun);
      emit(src(p));
      p += driver::packedmaxrun;
      left -= driver::packedmaxrun;
      r -= driver::packedmaxrun;
    }
    if (r > 3) {
      emit(static_cast<uint8_t>(r));
      emit(src(p));
      p += r;
      left -= r;
    }
    stretch = p;
    if (left == 0) break;
    stretched = 1;
    ++p;
  }
  emit(static_cast<uint8_t>(driver::packedend));
  return overflow ? -1 : static_cast<int32_t>(put);
}

uint32_t packedbound(farptr source) {
  uint16_t n = engine::resources::entrycount(source);
  uint32_t size = driver::bundledirsize(n);
  for (uint16_t i = 0; i < n; ++i) {
    driver::shape s;
    pc::read(engine::resources::entrypointer(source, i), &s, sizeof s);
    uint32_t bytes = static_cast<uint32_t>(s.width) * s.height;
    size += driver::shapeheader;
    for (int k = 0; k < 4; ++k)
      if (s.planes[k] & 0x0F) size += bytes + (bytes + driver::packedmaxliteral - 1) / driver::packedmaxliteral + 4;
  }
  return size;
}

void packshapes(farptr source, farptr destination) {
  uint16_t n = engine::resources::entrycount(source);
  uint32_t limit = engine::memory::blockbytes(destination);
  uint32_t sourcebytes = engine::memory::blockbytes(source);
  std::vector<uint8_t> out(driver::bundledirsize(n));
  pc::read(source, out.data(), 6 + 4u * n);
  for (uint16_t i = 0; i < n; ++i) {
    farptr entry = engine::resources::entrypointer(source, i);
    uint32_t offset = static_cast<uint32_t>(out.size()) - driver::bundledirsize(n);
    for (int b = 0; b < 4; ++b) out[6 + 4u * n + 4u * i + b] = static_cast<uint8_t>(offset >> (8 * b));
    driver::shape s;
    pc::read(entry, &s, sizeof s);
    const uint8_t* header = reinterpret_cast<const uint8_t*>(&s);
    out.insert(out.end(), header, header + sizeof s);
    uint32_t data = pc::linear(entry) + driver::shapeheader, bytes = static_cast<uint32_t>(s.width) * s.height;
    // A shape whose planes would run past its bundle is a broken file, not
    // something to read gigabytes for.
    uint64_t planes = 0;
    for (int k = 0; k < 4; ++k) planes += (s.planes[k] & 0x0F) != 0;
    if (uint64_t{pc::linear(entry) - pc::linear(source)} + driver::shapeheader + planes * blockbytes(s) > sourcebytes)
      engine::exitlist::fatalerror("packshapes - SHAPE PAST ITS BUNDLE\r\n");
    int block = 0;
    for (int k = 0; k < 4; ++k) {
      if ((s.planes[k] & 0x0F) == 0) continue;
      size_t at = out.size();
      uint32_t room = limit > at ? static_cast<uint32_t>(limit - at) : 0;
      out.resize(at + room);
      int32_t packedbytes = packblock(data + block++ * blockbytes(s), bytes, out.data() + at, room);
      if (packedbytes < 0) engine::exitlist::fatalerror("packshapes - PACKED SHAPES DO NOT FIT\r\n");
      out.resize(at + static_cast<size_t>(packedbytes));
    }
  }
  pc::write(destination, out.data(), static_cast<uint32_t>(out.size()));
  engine::memory::resizememory(destination, static_cast<uint16_t>((out.size() + 15) / 16));
}

}  // namespace ega
