// The packed shape blits of the MCGA build: a stream of run codes decoded
// straight into the visible rows by AND, COPY or OR, a run (or the part of a
// run inside one row) at a time.
#include <algorithm>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "drivers/mcga/mcga.h"
#include "drivers/mcga/raster.h"
#include "drivers/mcga/shapeblit.h"

namespace mcga {
namespace {

using namespace shapeblit;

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
  visible v = bytesvisible(p, clip);
  if (v.empty()) return;
  if (m == mode::andmode) unpackrows<mode::andmode>(p, v);
  else if (m == mode::ormode) unpackrows<mode::ormode>(p, v);
  else unpackrows<mode::copymode>(p, v);
}

}  // namespace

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

}  // namespace mcga
