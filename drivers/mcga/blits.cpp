// Shape blits of the MCGA build: raw and packed shapes by AND, COPY and OR,
// keyed and scaled 256-colour shapes, the dissolve and the grab. The hot
// blits work a row (or a run of a packed row) at a time on host memory,
// checked once per row against the segment's end and the 1 MiB; only a row
// that wraps goes byte by byte.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "drivers/mcga/mcga.h"
#include "drivers/mcga/raster.h"
#include "drivers/mcga/shared.h"
#include "platform/modulestate.h"

namespace mcga {
namespace {

struct blitstate {
  uint8_t translation[256];
  bool identity = false;  // every value translates to itself
};
pc::modulestate<blitstate> self;

enum class mode { andmode, copymode, ormode };
enum class place { hot, xy, pos };

struct placed {
  int32_t X, Y;
  uint32_t w, h;
  uint32_t data;  // linear address of the first data byte
};

placed placeshape(farptr s, place how, int16_t x, int16_t y) {
  driver::shape h;
  pc::read(s, &h, sizeof h);
  placed p{x, y, h.width, h.height, pc::linear(s) + driver::shapeheader};
  if (how == place::hot) {
    p.X = x - h.hotx;
    p.Y = y - h.hoty;
  } else if (how == place::pos) {
    p.X = h.posx;
    p.Y = h.posy;
  }
  return p;
}

// Source bytes by linear address, wrapping at 1 MiB; the memory of the
// current machine is looked up once per blit.
struct sourcebytes {
  const uint8_t* m = pc::ram().data();
  uint8_t operator()(uint32_t linear) const { return m[linear & (pc::memorysize - 1)]; }
};

template <mode m>
inline void combine(uint8_t& d, uint8_t b) {
  if constexpr (m == mode::andmode) d &= b;
  else if constexpr (m == mode::ormode) d |= b;
  else d = b;
}

using raster::lanes;
using raster::lanewidth;
using raster::loadword;
using raster::storeword;

// A destination that overlaps its source from behind sees, byte by byte, what
// the loop has just written: only then must a row go one byte at a time.
inline bool overlapsbehind(const uint8_t* to, const uint8_t* from, uint32_t n) { return to > from && to < from + n; }
inline bool apart(const uint8_t* to, const uint8_t* from, uint32_t n) { return to + n <= from || from + n <= to; }

// Runs up to a cache line, the packed format's usual ones, are copied in
// overlapping words of the largest size that fits, without a library call.
constexpr uint32_t shortrun = 64;

template <class word>
inline void copyends(uint8_t* to, const uint8_t* from, uint32_t n) {
  const word first = loadword<word>(from), last = loadword<word>(from + n - sizeof(word));
  storeword(to, first);
  storeword(to + n - sizeof(word), last);
}

// A copy whose ends are read before anything is stored: only for a source
// and destination apart.
inline void storecopy(uint8_t* to, const uint8_t* from, uint32_t n) {
  if (n > shortrun || !apart(to, from, n)) return static_cast<void>(std::memmove(to, from, n));
  if (n >= lanewidth) {
    const auto last = loadword<lanes>(from + n - lanewidth);
    for (uint32_t i = 0; i + lanewidth < n; i += lanewidth) storeword(to + i, loadword<lanes>(from + i));
    storeword(to + n - lanewidth, last);
  } else if (n >= 8) {
    copyends<uint64_t>(to, from, n);
  } else if (n >= 4) {
    copyends<uint32_t>(to, from, n);
  } else {
    for (uint32_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

// n source bytes combined into n destination bytes, in host memory.
template <mode m>
MCGA_INLINE void combinerun(uint8_t* to, const uint8_t* from, uint32_t n) {
  uint32_t i = 0;
  if constexpr (m == mode::copymode) {
    if (!overlapsbehind(to, from, n)) return storecopy(to, from, n);
  } else if (!overlapsbehind(to, from, n)) {
    for (; i + lanewidth <= n; i += lanewidth) {
      const auto s = loadword<lanes>(from + i), d = loadword<lanes>(to + i);
      storeword(to + i, m == mode::andmode ? (d & s) : (d | s));
    }
  }
  for (; i < n; ++i) combine<m>(to[i], from[i]);
}

// n copies of b combined into n destination bytes.
template <mode m>
MCGA_INLINE void combinefill(uint8_t* to, uint8_t b, uint32_t n) {
  if constexpr (m == mode::copymode) {
    raster::storefill(to, b, n);
  } else {
    for (uint32_t i = 0; i < n; ++i) combine<m>(to[i], b);
  }
}

// The visible part of a placed shape: rows [r0, r1) and columns [c0, c1) of
// the shape; clipped forms cut it to the clip words given.
struct visible {
  int32_t r0, r1, c0, c1;
  bool empty() const { return r1 <= r0 || c1 <= c0; }
};

visible wholeshape(const placed& p) {
  return {0, static_cast<int32_t>(p.h), 0, static_cast<int32_t>(p.w)};
}

visible clipshape(const placed& p, int16_t left, int16_t right, int16_t top, int16_t bottom) {
  visible v = wholeshape(p);
  v.r0 = std::max<int32_t>(0, top - p.Y);
  v.r1 = std::min<int32_t>(p.h, bottom - p.Y);
  v.c0 = std::max<int32_t>(0, left - p.X);
  v.c1 = std::min<int32_t>(p.w, right - p.X);
  return v;
}

// Destination offset of shape pixel (row, col): raw blits step rows by the
// bytes per row from the first visible row.
uint16_t destination(const placed& p, int32_t r0, int32_t row, int32_t col) {
  const driver::window& c = currentwindow();
  return static_cast<uint16_t>(raster::rowoffset(c, p.Y + r0) + (row - r0) * c.bytesperrow + p.X + col);
}

// One row of a raw blit: n source bytes from a linear address into the n
// destination bytes from seg:off on.
template <mode m>
void rawrow(uint32_t src, uint16_t seg, uint16_t off, uint32_t n) {
  const uint8_t* from = raster::linearrun(src, n);
  uint8_t* to = raster::run(seg, off, n);
  if (from && to) return combinerun<m>(to, from, n);
  const sourcebytes source;
  raster::eachbyte(seg, off, n, [&](uint8_t& d, uint32_t i) { combine<m>(d, source(src + i)); });
}

template <mode m>
void rawblit(const placed& p, const visible& v) {
  if (v.empty()) return;
  const driver::window& c = currentwindow();
  for (int32_t row = v.r0; row < v.r1; ++row) {
    uint32_t src = p.data + static_cast<uint32_t>(row) * p.w + v.c0;
    rawrow<m>(src, c.segment, destination(p, v.r0, row, v.c0), static_cast<uint32_t>(v.c1 - v.c0));
  }
}

void raw(farptr s, place how, int16_t x, int16_t y, mode m, bool clip) {
  placed p = placeshape(s, how, x, y);
  const driver::window& c = currentwindow();
  visible v = clip ? clipshape(p, c.clipleftbyte, c.cliprightbyte, c.cliptop, c.clipbottom) : wholeshape(p);
  if (m == mode::andmode) rawblit<mode::andmode>(p, v);
  else if (m == mode::ormode) rawblit<mode::ormode>(p, v);
  else rawblit<mode::copymode>(p, v);
}

// Copy-mode runs that end inside a row, for hosts with byte-masked stores:
// a run of up to 32 bytes is one masked store whatever its length, a longer
// one two, so the lengths' many sizes cost no mispredicted branches. Only
// for a stream and a row apart, as a run is read whole before it is stored.
// Returns the stream position after the last run taken; `into` and
// `bytesleft` follow.
#if defined(__x86_64__) && defined(__GNUC__)
#define MCGA_MASKEDRUNS 1
__attribute__((target("avx512bw,avx512vl,bmi2"))) const uint8_t* maskedruns(const uint8_t* s, uint8_t*& into,
                                                                          uint32_t& bytesleft) {
  // Kept in registers: the stores could alias the references.
  uint8_t* to = into;
  uint32_t left = bytesleft;
  for (;;) {
    const auto code = static_cast<int8_t>(s[0]);
    const uint32_t count = code < 0 ? static_cast<uint32_t>(-code) : static_cast<uint32_t>(code);
    if (count == 0 || count >= left) break;
    if (count <= 32) {
      const auto mask = static_cast<__mmask32>(_bzhi_u32(~0u, count));
      if (code > 0) {
        _mm256_mask_storeu_epi8(to, mask, _mm256_set1_epi8(static_cast<char>(s[1])));
        s += 2;
      } else {
        _mm256_mask_storeu_epi8(to, mask, _mm256_maskz_loadu_epi8(mask, s + 1));
        s += 1 + count;
      }
    } else {
      const __mmask64 low = _bzhi_u64(~0ull, count), high = _bzhi_u64(~0ull, count > 64 ? count - 64 : 0);
      if (code > 0) {
        const __m512i b = _mm512_set1_epi8(static_cast<char>(s[1]));
        _mm512_mask_storeu_epi8(to, low, b);
        _mm512_mask_storeu_epi8(to + 64, high, b);
        s += 2;
      } else {
        _mm512_mask_storeu_epi8(to, low, _mm512_maskz_loadu_epi8(low, s + 1));
        _mm512_mask_storeu_epi8(to + 64, high, _mm512_maskz_loadu_epi8(high, s + 65));
        s += 1 + count;
      }
    }
    to += count;
    left -= count;
  }
  into = to;
  bytesleft = left;
  return s;
}
bool maskedstores() {
  static const bool host = (__builtin_cpu_init(), __builtin_cpu_supports("avx512bw") &&
                                                      __builtin_cpu_supports("avx512vl") &&
                                                      __builtin_cpu_supports("bmi2"));
  return host;
}
#endif

// Where a packed shape's decoded bytes go, in reading order: row after row
// of the shape, only the visible columns of the visible rows. A run is stored
// a piece at a time, each piece the part of the run inside one row.
template <mode m>
class packedrows {
 public:
  packedrows(const placed& p, const visible& v) : p(p), v(v), c(currentwindow()), data(raster::dataseg()) {
    enterrow();
  }

  // n bytes of b, or n bytes of the stream from linear address `from`: false
  // once the rows below the visible ones are reached.
  bool fill(uint32_t n, uint8_t b) {
    if (n < rowleft) {  // inside a whole visible row: the usual case
      combinefill<m>(fullrow + col, b, n);
      return advance(n);
    }
    return take(n, [b](uint8_t* to, uint32_t, uint32_t count) { combinefill<m>(to, b, count); },
                [b](uint8_t& d, uint32_t) { combine<m>(d, b); });
  }
  bool copy(uint32_t n, uint32_t from) {
    if (n < rowleft) {
      if (const uint8_t* run = raster::linearrun(from, n)) {
        combinerun<m>(fullrow + col, run, n);
        return advance(n);
      }
    }
    const sourcebytes source;
    return take(
        n,
        [&](uint8_t* to, uint32_t at, uint32_t count) {
          if (const uint8_t* run = raster::linearrun(from + at, count)) return combinerun<m>(to, run, count);
          for (uint32_t i = 0; i < count; ++i) combine<m>(to[i], source(from + at + i));
        },
        [&](uint8_t& d, uint32_t at) { combine<m>(d, source(from + at)); });
  }

  // The runs of the stream from linear address `at` on that end inside the
  // current row, while it is visible from end to end and the stream bytes
  // they take lie in one run of memory: the bytes of the stream read, and n
  // raised by the bytes decoded. Stops at the first other code, unread.
  // Runs meet memory as the byte-by-byte decoding does, one after another.
  uint32_t insiderow(uint32_t at, uint32_t& n) {
    // A run takes at most one stream byte more than it stores.
    const uint8_t* const start = fullrow ? raster::linearrun(at, 2 * rowleft) : nullptr;
    if (!start) return 0;
    const uint8_t* s = start;
    uint8_t* to = fullrow + col;
    uint32_t left = rowleft;
#ifdef MCGA_MASKEDRUNS
    if (m == mode::copymode && maskedstores() && apart(to, start, 2 * rowleft)) s = maskedruns(s, to, left);
#endif
    for (;;) {
      const auto code = static_cast<int8_t>(s[0]);
      const uint32_t count = code < 0 ? static_cast<uint32_t>(-code) : static_cast<uint32_t>(code);
      // The end code (the one code of no bytes) and the run that meets the
      // row's end go the long way; every other run stores at least half the
      // bytes it reads.
      static_assert(driver::packedend == 0);
      if (count == 0 || count >= left) break;
      if (code > 0) {
        combinefill<m>(to, s[1], count);
        s += 2;
      } else {
        combinerun<m>(to, s + 1, count);
        s += 1 + count;
      }
      to += count;
      left -= count;
    }
    const uint32_t stored = rowleft - left;
    n += stored;
    advance(stored);
    return static_cast<uint32_t>(s - start);
  }

 private:
  // Row r's destination, and its visible columns as one run of host memory
  // when they are one (not when the row wraps at the end of the segment).
  // A row visible from end to end takes runs that end inside it at once.
  void enterrow() {
    rowstart = static_cast<uint16_t>(raster::rowoffset(data, c, p.Y + r) + p.X);
    visiblerun = r >= v.r0 && r < v.r1
                     ? raster::run(c.segment, static_cast<uint16_t>(rowstart + v.c0), static_cast<uint32_t>(v.c1 - v.c0))
                     : nullptr;
    const bool whole = visiblerun && v.c0 == 0 && v.c1 == static_cast<int32_t>(p.w);
    fullrow = whole ? visiblerun : nullptr;
    rowleft = whole ? p.w : 0;
  }

  bool advance(uint32_t n) {
    col += static_cast<int32_t>(n);
    rowleft -= n;
    return true;
  }

  // run(host bytes, index in the run, count) stores a visible piece that lies
  // in one stretch of host memory; byte(destination, index) one byte of a
  // piece of a row that wraps.
  template <class R, class B>
  bool take(uint32_t n, R run, B byte) {
    for (uint32_t done = 0; done < n;) {
      if (r >= v.r1) return false;
      const uint32_t piece = std::min<uint32_t>(n - done, p.w - static_cast<uint32_t>(col));
      const int32_t first = std::max(col, v.c0), last = std::min<int32_t>(col + static_cast<int32_t>(piece), v.c1);
      if (r >= v.r0 && first < last) {
        const auto count = static_cast<uint32_t>(last - first);
        const uint32_t at = done + static_cast<uint32_t>(first - col);
        if (visiblerun) {
          run(visiblerun + (first - v.c0), at, count);
        } else {
          raster::eachbyte(c.segment, static_cast<uint16_t>(rowstart + first), count,
                           [&](uint8_t& d, uint32_t i) { byte(d, at + i); });
        }
      }
      done += piece;
      col += static_cast<int32_t>(piece);
      if (rowleft != 0) rowleft -= piece;
      if (col == static_cast<int32_t>(p.w)) {
        col = 0;
        ++r;
        enterrow();
      }
    }
    return true;
  }

  const placed& p;
  const visible& v;
  const driver::window& c;
  uint16_t data;
  int32_t r = 0, col = 0;
  uint16_t rowstart = 0;
  uint8_t* visiblerun = nullptr;
  uint8_t* fullrow = nullptr;
  uint32_t rowleft = 0;  // bytes of a whole visible row still to come; 0 otherwise
};

// Decodes a packed stream into the rows: a positive code repeats the next
// byte, a negative one copies that many bytes; the decoding stops at the end
// code, after w * h bytes, or below the visible rows.
template <mode m>
void unpackrows(const placed& p, const visible& v) {
  const sourcebytes source;
  packedrows<m> rows(p, v);
  uint32_t at = p.data, total = p.w * p.h, n = 0;
  while (n < total) {
    at += rows.insiderow(at, n);
    int8_t code = static_cast<int8_t>(source(at++));
    if (code == driver::packedend) return;
    if (code > 0) {
      uint32_t count = std::min<uint32_t>(static_cast<uint32_t>(code), total - n);
      if (!rows.fill(count, source(at++))) return;
      n += count;
    } else {
      uint32_t count = std::min<uint32_t>(static_cast<uint32_t>(-code), total - n);
      if (!rows.copy(count, at)) return;
      at += count;
      n += count;
    }
  }
}

void packed(farptr s, place how, int16_t x, int16_t y, mode m, bool clip) {
  placed p = placeshape(s, how, x, y);
  const driver::window& c = currentwindow();
  visible v = clip ? clipshape(p, c.clipleftbyte, c.cliprightbyte, c.cliptop, c.clipbottom) : wholeshape(p);
  if (v.empty()) return;
  if (m == mode::andmode) unpackrows<mode::andmode>(p, v);
  else if (m == mode::ormode) unpackrows<mode::ormode>(p, v);
  else unpackrows<mode::copymode>(p, v);
}

void noteidentity() {
  self.identity = true;
  for (int v = 0; v < 256; ++v) self.identity = self.identity && self.translation[v] == v;
}

// One row of a keyed blit: each source byte translated, and stored unless it
// translates to 255. Without a translation a lane of sixteen pixels keeps
// the destination where the source is 255.
void keyedrow(uint8_t* to, const uint8_t* from, uint32_t n) {
  uint32_t i = 0;
  if (self.identity && !overlapsbehind(to, from, n)) {
    const lanes key = lanes{} + 255;
    for (; i + lanewidth <= n; i += lanewidth) {
      const auto s = loadword<lanes>(from + i), d = loadword<lanes>(to + i);
      const auto keep = std::bit_cast<lanes>(s == key);
      storeword(to + i, (d & keep) | (s & ~keep));
    }
  }
  for (; i < n; ++i) {
    const uint8_t t = self.translation[from[i]];
    to[i] = t != 255 ? t : to[i];
  }
}

void keyed(farptr s, place how, int16_t x, int16_t y, bool clip) {
  const sourcebytes source;
  placed p = placeshape(s, how, x, y);
  const driver::window& c = currentwindow();
  visible v = clip ? clipshape(p, c.clipleft, c.clipright, c.cliptop, c.clipbottom) : wholeshape(p);
  if (v.empty()) return;
  for (int32_t row = v.r0; row < v.r1; ++row) {
    uint32_t src = p.data + static_cast<uint32_t>(row) * p.w + v.c0;
    const uint16_t off = destination(p, v.r0, row, v.c0);
    const auto n = static_cast<uint32_t>(v.c1 - v.c0);
    const uint8_t* from = raster::linearrun(src, n);
    if (uint8_t* to = raster::run(c.segment, off, n); from && to) {
      keyedrow(to, from, n);
      continue;
    }
    raster::eachbyte(c.segment, off, n, [&](uint8_t& d, uint32_t i) {
      uint8_t t = self.translation[source(src + i)];
      if (t != 255) d = t;
    });
  }
}

void zoom(uint16_t scale, farptr s, place how, int16_t x, int16_t y, bool clip) {
  const sourcebytes source;
  placed p = placeshape(s, how, x, y);
  driver::shape h;
  pc::read(s, &h, sizeof h);
  driver::shared::zoomed z;
  bool hot = how == place::hot;
  if (!driver::shared::placezoom(scale, h, hot ? x : p.X, hot ? y : p.Y, hot, clip, z)) return;
  const driver::window& c = currentwindow();
  uint32_t srcrow = z.row, rowfrac = z.rowfraction;
  for (int32_t r = 0; r < z.height; ++r) {
    uint32_t acc = z.columnfraction, srccol = z.column;
    uint16_t off = static_cast<uint16_t>(raster::rowoffset(c, z.y + r) + z.x);
    raster::eachbyte(c.segment, off, static_cast<uint32_t>(z.width), [&](uint8_t& d, uint32_t) {
      uint8_t v = source(p.data + srcrow * p.w + srccol);
      if (v != 255) d = v;
      acc += z.step;
      srccol += acc >> 8;
      acc &= 0xFF;
    });
    rowfrac += z.step;
    srcrow += rowfrac >> 8;
    rowfrac &= 0xFF;
  }
}

constexpr uint8_t phaseorder[12] = {0, 6, 3, 9, 1, 7, 4, 10, 2, 8, 5, 11};
constexpr uint8_t columntable[4][2] = {{1, 3}, {3, 1}, {0, 4}, {2, 2}};

void dissolve(farptr s, uint16_t step, place how, int16_t x, int16_t y) {
  const sourcebytes source;
  placed p = placeshape(s, how, x, y);
  const driver::window& c = currentwindow();
  for (uint32_t q = 0; q < 12; ++q) {
    uint32_t j = 0;
    for (uint32_t row = phaseorder[q]; row < p.h; row += 12, ++j) {
      uint32_t entry = (step + q + j) & 3;
      uint16_t rowstart = static_cast<uint16_t>(raster::rowoffset(c, p.Y) + row * c.bytesperrow + p.X);
      for (uint32_t col = columntable[entry][0]; col < p.w;) {
        raster::byteat(c.segment, static_cast<uint16_t>(rowstart + col)) = source(p.data + row * p.w + col);
        col += columntable[entry][1];
        entry = (entry + 1) & 3;
        col += columntable[entry][0];
      }
    }
  }
}

void grab(farptr s, place how, int16_t x, int16_t y) {
  if (how == place::xy) {
    pc::poke16(s + 8, static_cast<uint16_t>(x));
    pc::poke16(s + 10, static_cast<uint16_t>(y));
  }
  placed p = placeshape(s, how, x, y);
  const driver::window& c = currentwindow();
  uint8_t* m = pc::ram().data();
  for (uint32_t row = 0; row < p.h; ++row) {
    uint32_t to = p.data + row * p.w;
    raster::eachbyte(c.segment, destination(p, 0, row, 0), p.w,
                     [&](uint8_t& d, uint32_t i) { m[(to + i) & (pc::memorysize - 1)] = d; });
  }
}

}  // namespace

#define MCGA_RAW(prefix, m)                                                                     \
  void prefix##shapecliphot(farptr s, int16_t x, int16_t y) { raw(s, place::hot, x, y, m, true); } \
  void prefix##shapeclipxy(farptr s, int16_t x, int16_t y) { raw(s, place::xy, x, y, m, true); }   \
  void prefix##shapeclippos(farptr s) { raw(s, place::pos, 0, 0, m, true); }                     \
  void prefix##shapehot(farptr s, int16_t x, int16_t y) { raw(s, place::hot, x, y, m, false); }    \
  void prefix##shapexy(farptr s, int16_t x, int16_t y) { raw(s, place::xy, x, y, m, false); }      \
  void prefix##shapepos(farptr s) { raw(s, place::pos, 0, 0, m, false); }

MCGA_RAW(and, mode::andmode)
MCGA_RAW(put, mode::copymode)
MCGA_RAW(or, mode::ormode)

void andpackedhot(farptr s, int16_t x, int16_t y) { packed(s, place::hot, x, y, mode::andmode, false); }
void andpackedxy(farptr s, int16_t x, int16_t y) { packed(s, place::xy, x, y, mode::andmode, false); }
void andpackedpos(farptr s) { packed(s, place::pos, 0, 0, mode::andmode, false); }
void putpackedcliphot(farptr s, int16_t x, int16_t y) { packed(s, place::hot, x, y, mode::copymode, true); }
void putpackedclipxy(farptr s, int16_t x, int16_t y) { packed(s, place::xy, x, y, mode::copymode, true); }
void putpackedclippos(farptr s) { packed(s, place::pos, 0, 0, mode::copymode, true); }
void putpackedhot(farptr s, int16_t x, int16_t y) { packed(s, place::hot, x, y, mode::copymode, false); }
void putpackedxy(farptr s, int16_t x, int16_t y) { packed(s, place::xy, x, y, mode::copymode, false); }
void putpackedpos(farptr s) { packed(s, place::pos, 0, 0, mode::copymode, false); }
void orpackedhot(farptr s, int16_t x, int16_t y) { packed(s, place::hot, x, y, mode::ormode, false); }
void orpackedxy(farptr s, int16_t x, int16_t y) { packed(s, place::xy, x, y, mode::ormode, false); }
void orpackedpos(farptr s) { packed(s, place::pos, 0, 0, mode::ormode, false); }

void putkeyedcliphot(farptr s, int16_t x, int16_t y) { keyed(s, place::hot, x, y, true); }
void putkeyedclipxy(farptr s, int16_t x, int16_t y) { keyed(s, place::xy, x, y, true); }
void putkeyedclippos(farptr s) { keyed(s, place::pos, 0, 0, true); }
void putkeyedhot(farptr s, int16_t x, int16_t y) { keyed(s, place::hot, x, y, false); }
void putkeyedxy(farptr s, int16_t x, int16_t y) { keyed(s, place::xy, x, y, false); }
void putkeyedpos(farptr s) { keyed(s, place::pos, 0, 0, false); }

void zoomshapecliphot(uint16_t k, farptr s, int16_t x, int16_t y) { zoom(k, s, place::hot, x, y, true); }
void zoomshapeclipxy(uint16_t k, farptr s, int16_t x, int16_t y) { zoom(k, s, place::xy, x, y, true); }
void zoomshapeclippos(uint16_t k, farptr s) { zoom(k, s, place::pos, 0, 0, true); }
void zoomshapehot(uint16_t k, farptr s, int16_t x, int16_t y) { zoom(k, s, place::hot, x, y, false); }
void zoomshapexy(uint16_t k, farptr s, int16_t x, int16_t y) { zoom(k, s, place::xy, x, y, false); }
void zoomshapepos(uint16_t k, farptr s) { zoom(k, s, place::pos, 0, 0, false); }

void dissolvexy(farptr s, uint16_t step, int16_t x, int16_t y) { dissolve(s, step, place::xy, x, y); }
void dissolvepos(farptr s, uint16_t step) { dissolve(s, step, place::pos, 0, 0); }

void getshapehot(farptr s, int16_t x, int16_t y) { grab(s, place::hot, x, y); }
void getshapexy(farptr s, int16_t x, int16_t y) { grab(s, place::xy, x, y); }
void getshapepos(farptr s) { grab(s, place::pos, 0, 0); }

void settranslation(farptr table) {
  pc::read(table, self.translation, 256);
  noteidentity();
}

void settranslationpart(uint16_t first, uint16_t count, farptr bytes) {
  for (uint16_t i = 0; i < count; ++i)
    self.translation[(first + i) & 0xFF] = pc::peek8(bytes + i);
  noteidentity();
}

uint8_t translation(uint8_t value) { return self.translation[value]; }

void resettranslation() {
  for (int v = 0; v < 256; ++v) self.translation[v] = static_cast<uint8_t>(v);
  self.identity = true;
}

}  // namespace mcga
