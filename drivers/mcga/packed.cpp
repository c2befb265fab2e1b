// The packed shape blits of the MCGA build: a stream of run codes decoded
// straight into the visible rows by AND, COPY or OR. Runs in rows visible
// from end to end go whole, row after row; the rest a piece at a time.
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

// A positive code repeats the next byte, a negative one copies that many
// bytes; the end code is the one code of no bytes.
static_assert(driver::packedend == 0);
inline uint32_t bytesof(int8_t code) { return code < 0 ? static_cast<uint32_t>(-code) : static_cast<uint32_t>(code); }
// A copy of one byte stores as a run of it: both take two stream bytes, so
// the stream's next code does not wait for the count.
inline bool twobytecode(int8_t code) { return code >= -1; }

// Decoding in whole rows: the next code, where its bytes go, and the bytes of
// the current row still to come (never none).
struct cursor {
  const uint8_t* s;
  uint8_t* to;
  uint32_t left;
};

// The stream bytes that decoding n bytes of a row may read: two a byte, and
// up to 128 more for the runs that meet the row's ends.
constexpr uint32_t streamreach(uint32_t n) { return 2 * n + 256; }

inline bool disjoint(const uint8_t* a, uint32_t na, const uint8_t* b, uint32_t nb) { return a + na <= b || b + nb <= a; }

// The stream from s on, as far as decoding a row of n bytes may read it: in
// one run of memory and apart from the row.
inline bool streamapart(const uint8_t* row, uint32_t n, const uint8_t* s) {
  const auto at = static_cast<uint32_t>(s - pc::memorybase());
  return at <= pc::memorysize - streamreach(n) && disjoint(row, n, s, streamreach(n));
}

// Where a packed shape's decoded bytes go, in reading order: row after row
// of the shape, only the visible columns of the visible rows.
class rowwalk {
 public:
  rowwalk(const placed& p, const visible& v) : p(p), v(v), c(currentwindow()), data(raster::dataseg()) {
    enterrow();
  }

  uint32_t width() const { return p.w; }
  uint32_t position() const { return static_cast<uint32_t>(r) * p.w + static_cast<uint32_t>(col); }

  // The cursor for whole rows from the stream at linear address `at` on,
  // when the current row is visible from end to end and the stream lies
  // apart from it.
  bool cursorat(uint32_t at, cursor& k) const {
    if (!fullrow || at >= pc::memorysize) return false;
    k = {pc::memorybase() + at, fullrow + col, rowleft};
    return streamapart(k.to, k.left, k.s);
  }

  // The next row, for the run at k that meets the current row's end, when
  // the run goes on there as inside a row: that row visible from end to end,
  // the run's rest shorter than it, the stream apart from it, and its entry
  // of the row table (read before this row's last bytes are stored) not
  // among those bytes. Enters the row; nullptr, with nothing changed,
  // otherwise.
  MCGA_INLINE uint8_t* nextrow(const cursor& k, uint32_t count) {
    const int32_t next = r + 1;
    if (next >= v.r1 || count - k.left >= p.w) return nullptr;
    const pc::farptr entry(data, static_cast<uint16_t>(c.rowtable + 2 * (p.Y + next)));
    if (!pc::contiguous(entry, 2) || !disjoint(pc::memorybase() + pc::linear(entry), 2, k.to, k.left)) return nullptr;
    const uint16_t start = rowoffset(next);
    uint8_t* row = raster::run(c.segment, start, p.w);
    if (!row || !streamapart(row, p.w, k.s)) return nullptr;
    r = next;
    rowstart = start;
    visiblerun = fullrow = row;
    return row;
  }

  // Back from whole rows, with the current row's bytes still to come.
  void leave(const cursor& k) {
    col = static_cast<int32_t>(p.w - k.left);
    rowleft = k.left;
  }

 protected:
  uint16_t rowoffset(int32_t row) const { return static_cast<uint16_t>(raster::rowoffset(data, c, p.Y + row) + p.X); }

  // Row r's destination, and its visible columns as one run of host memory
  // when they are one (not when the row wraps at the end of the segment).
  void enterrow() {
    rowstart = rowoffset(r);
    visiblerun = r >= v.r0 && r < v.r1
                     ? raster::run(c.segment, static_cast<uint16_t>(rowstart + v.c0), static_cast<uint32_t>(v.c1 - v.c0))
                     : nullptr;
    const bool whole = visiblerun && v.c0 == 0 && v.c1 == static_cast<int32_t>(p.w);
    fullrow = whole ? visiblerun : nullptr;
    rowleft = whole ? p.w : 0;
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

// The runs of whole rows, from k on, stored by `store`: those inside a row
// at once, one that meets a row's end in its two parts. Stops at the end
// code, or at the run that meets the end of a row that goes the long way,
// both unread. Runs meet memory as the byte-by-byte decoding does, one after
// another.
template <class store>
MCGA_INLINE cursor decodewhole(cursor k, rowwalk& rows) {
  const uint8_t* s = k.s;
  uint8_t* to = k.to;
  uint32_t left = k.left;
  const uint32_t w = rows.width();
  for (;;) {
    const auto code = static_cast<int8_t>(s[0]);
    const uint32_t count = bytesof(code);
    if (count == 0 || count >= left) {
      uint8_t* next = count ? rows.nextrow({s, to, left}, count) : nullptr;
      if (!next) break;
      const uint32_t rest = count - left;
      if (twobytecode(code)) {
        store::fill(to, s[1], left);
        store::fill(next, s[1], rest);
        s += 2;
      } else {
        store::copy(to, s + 1, left);
        store::copy(next, s + 1 + left, rest);
        s += 1 + count;
      }
      to = next + rest;
      left = w - rest;
      continue;
    }
    if (twobytecode(code)) {
      store::fill(to, s[1], count);
      s += 2;
    } else {
      store::copy(to, s + 1, count);
      s += 1 + count;
    }
    to += count;
    left -= count;
  }
  return {s, to, left};
}

// The stores of any host. One to three bytes (the packer starts every
// stretch after a run with one) go in three stores that may fall on the same
// byte, which combining twice leaves as once, not in a loop whose end is
// mispredicted.
template <mode m>
struct plainstores {
  MCGA_INLINE static void fill(uint8_t* to, uint8_t b, uint32_t n) {
    if (n - 1 < 3) {
      combine<m>(to[0], b);
      combine<m>(to[n / 2], b);
      combine<m>(to[n - 1], b);
      return;
    }
    combinefill<m>(to, b, n);
  }
  MCGA_INLINE static void copy(uint8_t* to, const uint8_t* from, uint32_t n) {
    if (n - 1 < 3) {
      combine<m>(to[0], from[0]);
      combine<m>(to[n / 2], from[n / 2]);
      combine<m>(to[n - 1], from[n - 1]);
      return;
    }
    combinerun<m>(to, from, n);
  }
};

// Copy-mode runs for hosts with byte-masked stores: a run of up to 64 bytes
// is one masked store whatever its length, a longer one two, so the lengths'
// many sizes cost no mispredicted branches. A run is read whole before it is
// stored, which the stream's being apart from the rows allows.
#if defined(__x86_64__) && defined(__GNUC__)
#define MCGA_MASKEDRUNS 1
#define MCGA_MASKED __attribute__((target("avx512bw,avx512vl,bmi2")))

struct maskedstores {
  // Up to 128 bytes; those past n are neither read nor written.
  MCGA_MASKED static void fill(uint8_t* to, uint8_t b, uint32_t n) {
    const __m512i v = _mm512_set1_epi8(static_cast<char>(b));
    _mm512_mask_storeu_epi8(to, _bzhi_u64(~0ull, n), v);
    if (n > 64) _mm512_mask_storeu_epi8(to + 64, _bzhi_u64(~0ull, n - 64), v);
  }
  MCGA_MASKED static void copy(uint8_t* to, const uint8_t* from, uint32_t n) {
    const __mmask64 low = _bzhi_u64(~0ull, n);
    _mm512_mask_storeu_epi8(to, low, _mm512_maskz_loadu_epi8(low, from));
    if (n <= 64) return;
    const __mmask64 high = _bzhi_u64(~0ull, n - 64);
    _mm512_mask_storeu_epi8(to + 64, high, _mm512_maskz_loadu_epi8(high, from + 64));
  }
};

MCGA_MASKED cursor maskedrows(cursor k, rowwalk& rows) { return decodewhole<maskedstores>(k, rows); }

bool maskedhost() {
  static const bool host = (__builtin_cpu_init(), __builtin_cpu_supports("avx512bw") &&
                                                      __builtin_cpu_supports("avx512vl") &&
                                                      __builtin_cpu_supports("bmi2"));
  return host;
}
#endif

// The decoding's stores in one mode: whole rows at a time where they can go
// so, and the runs they leave (in rows clipped, wrapping, or the last) a
// piece at a time.
template <mode m>
class packedrows : public rowwalk {
 public:
  using rowwalk::rowwalk;

  // The whole rows' runs from the stream at linear address `at` on: the
  // stream bytes read.
  uint32_t wholerows(uint32_t at) {
    cursor k;
    if (!cursorat(at, k)) return 0;
    const uint8_t* const start = k.s;
#ifdef MCGA_MASKEDRUNS
    if (m == mode::copymode && maskedhost()) k = maskedrows(k, *this);
    else
#endif
      k = decodewhole<plainstores<m>>(k, *this);
    leave(k);
    return static_cast<uint32_t>(k.s - start);
  }

  // n bytes of b, or n bytes of the stream from linear address `from`: false
  // once the rows below the visible ones are reached.
  bool fill(uint32_t n, uint8_t b) {
    if (n < rowleft) {  // inside a whole visible row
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

 private:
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
};

// Decodes a packed stream into the rows; the decoding stops at the end code,
// after w * h bytes, or below the visible rows.
template <mode m>
void unpackrows(const placed& p, const visible& v) {
  const sourcebytes source;
  packedrows<m> rows(p, v);
  const uint32_t total = p.w * p.h;
  for (uint32_t at = p.data; rows.position() < total;) {
    at += rows.wholerows(at);
    const auto code = static_cast<int8_t>(source(at++));
    if (code == driver::packedend) return;
    const uint32_t count = std::min<uint32_t>(bytesof(code), total - rows.position());
    if (code > 0) {
      if (!rows.fill(count, source(at++))) return;
    } else {
      if (!rows.copy(count, at)) return;
      at += count;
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
