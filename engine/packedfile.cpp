#include "engine/packedfile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace engine::packedfile {
namespace {

uint32_t le24(std::span<const uint8_t> b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (static_cast<uint32_t>(b[at + 2]) << 16);
}

uint32_t le32(std::span<const uint8_t> b, size_t at) {
  return le24(b, at) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

uint32_t paragraphbytes(uint32_t bytes) { return (bytes + 15) & ~15u; }

// Writes into the start of the area, never past `limit` bytes.
class output {
 public:
  output(std::span<uint8_t> area, uint32_t limit) : bytes(area.first(limit)) {}

  bool put(uint8_t v) {
    if (at >= bytes.size()) return false;
    bytes[at++] = v;
    return true;
  }
  bool fill(uint8_t v, uint32_t n) {
    if (n > bytes.size() - at) return false;
    std::fill_n(bytes.begin() + at, n, v);
    at += n;
    return true;
  }
  // Repeats the last `length` bytes behind themselves until they stand
  // `times` times in all; a forward copy, as the string instructions do.
  bool repeat(uint32_t start, uint32_t times) {
    const uint64_t length = at - start;
    if (length * times > bytes.size() - start) return false;
    const uint32_t end = static_cast<uint32_t>(start + length * times);
    for (uint32_t i = at; i < end; ++i) bytes[i] = bytes[i - length];
    at = end;
    return true;
  }
  uint32_t written() const { return at; }

 private:
  std::span<uint8_t> bytes;
  uint32_t at = 0;
};

// Sequence stage: bytes copied as they are, except that the marker encloses
// a sequence that a count byte behind the closing marker repeats.
std::optional<uint32_t> sequencestage(std::span<const uint8_t> in, uint8_t marker, std::span<uint8_t> area) {
  output out(area, static_cast<uint32_t>(area.size()));
  size_t r = 0;
  while (r < in.size()) {
    const uint8_t b = in[r++];
    if (b != marker) {
      if (!out.put(b)) return {};
      continue;
    }
    const uint32_t start = out.written();
    for (;;) {
      if (r >= in.size()) return {};
      const uint8_t s = in[r++];
      if (s == marker) break;
      if (!out.put(s)) return {};
    }
    if (r >= in.size()) return {};
    const uint32_t times = ((in[r++] + 254u) & 0xff) + 2;  // 0 stands 256 times, 1 257 times
    if (!out.repeat(start, times)) return {};
  }
  return out.written();
}

// Byte-run stage: escape k (by position) is followed by its operands.
bool byterunstage(std::span<const uint8_t> in, std::span<const uint8_t> escapes, std::span<uint8_t> area,
                  uint32_t outsize) {
  std::array<uint8_t, 256> position{};
  for (size_t k = 0; k < escapes.size(); ++k) position[escapes[k]] = static_cast<uint8_t>(k + 1);
  output out(area, outsize);
  size_t r = 0;
  while (r < in.size()) {
    const uint8_t b = in[r++];
    const int k = position[b];
    const size_t left = in.size() - r;
    bool ok;
    if (k == 0) {
      ok = out.put(b);
    } else if (k == 1) {
      if (left < 2) return false;
      ok = out.fill(in[r + 1], in[r]);
      r += 2;
    } else if (k == 3) {
      if (left < 3) return false;
      ok = out.fill(in[r + 2], in[r] | (in[r + 1] << 8));
      r += 3;
    } else {
      if (left < 1) return false;
      ok = out.fill(in[r], static_cast<uint32_t>(k - 1));
      r += 1;
    }
    if (!ok) return false;
  }
  return out.written() == outsize;
}

// The canonical code of a Huffman head, checked to be a prefix code.
struct huffmancode {
  int longest = 0;
  bool delta = false;
  std::array<uint32_t, maxcodelength + 1> first{};  // first code of each length
  std::array<uint32_t, maxcodelength + 1> limit{};  // first code + count
  std::array<uint16_t, maxcodelength + 1> symbolstart{};
  // A copy: the output may move over the pass's head in place.
  std::array<uint8_t, 256> symbols{};
  struct fastentry {
    uint8_t symbol;
    uint8_t length;  // 0: a code longer than 8 bits
  };
  std::array<fastentry, 256> fast{};
  size_t streamstart = 0;

  bool read(std::span<const uint8_t> pass) {
    if (pass.size() < headbytes + 1) return false;
    longest = pass[4] & 0x7f;
    delta = (pass[4] & deltamode) != 0;
    if (longest < 1 || longest > maxcodelength || pass.size() < 5u + longest) return false;
    uint32_t code = 0, count = 0;
    for (int l = 1; l <= longest; ++l) {
      first[l] = code;
      limit[l] = code + pass[4 + l];
      symbolstart[l] = static_cast<uint16_t>(count);
      count += pass[4 + l];
      if (limit[l] > (1u << l) || count > 256) return false;
      code = limit[l] << 1;
    }
    const size_t symbolsat = 5u + longest;
    if (pass.size() < symbolsat + count) return false;
    std::copy_n(pass.begin() + symbolsat, count, symbols.begin());
    streamstart = symbolsat + count;
    buildfasttable();
    return true;
  }

  void buildfasttable() {
    for (int l = 1; l <= std::min(longest, 8); ++l)
      for (uint32_t c = first[l]; c < limit[l]; ++c) {
        const fastentry e{symbols[symbolstart[l] + c - first[l]], static_cast<uint8_t>(l)};
        std::fill_n(fast.begin() + (c << (8 - l)), 1u << (8 - l), e);
      }
  }
};

// Reads the bit stream from the most significant bit of each byte; bits
// behind the end read as 0, and the caller refuses a code that used them.
class bitreader {
 public:
  explicit bitreader(std::span<const uint8_t> stream) : bytes(stream) {}
  uint32_t peek8() const {
    const size_t i = position >> 3;
    const uint32_t window = (byte(i) << 8) | byte(i + 1);
    return (window >> (8 - (position & 7))) & 0xff;
  }
  uint32_t bit(uint64_t at) const { return (byte(at >> 3) >> (7 - (at & 7))) & 1; }
  uint64_t at() const { return position; }
  void moveto(uint64_t at) { position = at; }
  bool skip(int bits) {
    position += bits;
    return position <= bytes.size() * 8;
  }

 private:
  uint32_t byte(size_t i) const { return i < bytes.size() ? bytes[i] : 0; }
  std::span<const uint8_t> bytes;
  uint64_t position = 0;
};

// The symbol at the reader's position and its code length (0: no code).
huffmancode::fastentry decodesymbol(const huffmancode& code, const bitreader& bits) {
  const uint32_t window = bits.peek8();
  if (code.fast[window].length != 0) return code.fast[window];
  uint32_t value = window;
  for (int l = 9; l <= code.longest; ++l) {
    value = (value << 1) | bits.bit(bits.at() + l - 1);
    if (value < code.limit[l]) return {code.symbols[code.symbolstart[l] + value - code.first[l]], static_cast<uint8_t>(l)};
  }
  return {0, 0};
}

// The fast decoder of long passes: the stream's next bits in a 64-bit
// buffer, and a table of the next 12 bits that gives up to four symbols of
// the short codes at once. It runs a block of symbols at a time, and only
// where it gives what the decoder above gives byte for byte: each symbol
// inside the stream (none can use the zeros behind its end), and the
// block's output apart from the stream bytes it reads, so that in place no
// byte is read before or after the output overwrites it other than as the
// decoder above reads it. Everything else goes through that decoder.
constexpr int tablebits = 12;
constexpr uint32_t fastpassbytes = 8192;  // shorter passes are not worth the table

// An entry is one word: the bits its codes take in the low byte (where a
// shift by the low byte finds them, as the processor masks shift counts),
// up to four symbols, and their count in the high byte.
using multientry = uint64_t;
constexpr int maxsymbols = 4;
constexpr int countshift = 56;

struct fastdecoder {
  std::array<multientry, 1u << tablebits> table;  // every entry built
  // A block is decoded here and then copied: each lookup stores a whole
  // word, and the bytes behind its symbols must not reach the output, where
  // a stream refused later would leave them.
  static constexpr uint32_t stagebytes = 4096;
  std::array<uint8_t, stagebytes> stage;

  explicit fastdecoder(const huffmancode& code) { fill(code, 0, 0, 0, 0); }

  // The windows that begin with the codes so far (of `used` bits) take
  // them, unless a further code fits behind them: each code that does fills
  // its share of them in turn. No window without a code: entry 0.
  void fill(const huffmancode& code, uint32_t from, int used, uint64_t symbols, uint32_t count) {
    std::fill_n(table.begin() + from, 1u << (tablebits - used),
                used | symbols << 8 | static_cast<uint64_t>(count) << countshift);
    if (count == maxsymbols) return;
    for (int l = 1; l <= std::min(code.longest, tablebits - used); ++l)
      for (uint32_t c = code.first[l]; c < code.limit[l]; ++c) {
        const uint64_t symbol = code.symbols[code.symbolstart[l] + c - code.first[l]];
        fill(code, from + (c << (tablebits - used - l)), used + l, symbols | symbol << (8 * count), count + 1);
      }
  }

  // The symbols of an entry, the first at the lowest address, as one word.
  static void storesymbols(uint8_t* p, uint64_t symbols) {
    if constexpr (std::endian::native == std::endian::big) symbols = __builtin_bswap64(symbols);
    std::memcpy(p, &symbols, sizeof symbols);
  }

  static uint64_t bigendian64(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
    return w;
  }

  // Decodes out[i] up to out[end] (exclusive) from bit `at` of the stream:
  // the next i and bit; it stops early before a long code or 8 bytes before
  // the stream's end.
  uint32_t block(std::span<const uint8_t> stream, uint64_t& at, uint8_t* out, uint32_t i, uint32_t end) const {
    const uint8_t* s = stream.data();
    size_t next = at >> 3;
    if (next + 8 > stream.size()) return i;
    uint64_t buffer = 0;
    unsigned count = 0;  // bits of the buffer that are the stream's next
    auto refill = [&] {
      buffer |= bigendian64(s + next) >> count;
      next += (63 - count) >> 3;
      count |= 56;
    };
    refill();
    buffer <<= at & 7;
    count -= static_cast<unsigned>(at & 7);
    // A refill leaves at least 56 bits, enough for four lookups of up to 12
    // bits; each stores a word of symbols.
    constexpr int lookups = 56 / tablebits;
    while (i + maxsymbols * (lookups - 1) + 8 <= end && next + 8 <= stream.size()) {
      refill();
      // Written out four times: a lookup is a few instructions, and the
      // loop around them would be as many.
      auto lookup = [&] {
        const multientry e = table[buffer >> (64 - tablebits)];
        if (e == 0) return false;
        const auto bits = static_cast<unsigned>(e & 63);
        storesymbols(out + i, e >> 8);
        i += static_cast<uint32_t>(e >> countshift);
        buffer <<= bits;
        count -= bits;
        return true;
      };
      static_assert(lookups == 4);
      if (!lookup() || !lookup() || !lookup() || !lookup()) break;
    }
    at = next * 8 - count;
    return i;
  }
};

// How many symbols from out[i] on a block may decode from bit `at` of the
// stream with its writes and reads apart: writes below the bytes read, or
// the bytes read (at most 12 bits a symbol and the buffer's 8 ahead) below
// the writes.
uint32_t blocklength(std::span<const uint8_t> stream, uint64_t at, std::span<uint8_t> area, uint32_t i) {
  const auto write = reinterpret_cast<uintptr_t>(area.data()) + i;
  const auto read = reinterpret_cast<uintptr_t>(stream.data()) + (at >> 3);
  if (write <= read) return static_cast<uint32_t>(std::min<uintptr_t>(read - write, UINT32_MAX));
  const uintptr_t room = write - read;
  return room > 16 ? static_cast<uint32_t>(std::min<uintptr_t>((room - 16) * 8 / tablebits, UINT32_MAX)) : 0;
}

}  // namespace

uint32_t unpackedsize(std::span<const uint8_t> head) { return le24(head, 1); }

std::optional<uint32_t> runlengthpass(std::span<const uint8_t> pass, std::span<uint8_t> area) {
  if (pass.size() < 9) return {};
  const uint32_t outsize = unpackedsize(pass);
  const uint32_t inlength = le32(pass, 4);
  const int escapecount = pass[8] & 0x7f;
  if (escapecount < 1 || escapecount > maxescapes || outsize > area.size()) return {};
  if (pass.size() < 9u + escapecount || inlength > pass.size() - 9 - escapecount) return {};
  // A copy: the sequence stage's output moves over the pass in place.
  std::array<uint8_t, maxescapes> escapecopy{};
  std::copy_n(pass.begin() + 9, escapecount, escapecopy.begin());
  const std::span<const uint8_t> escapes(escapecopy.data(), escapecount);
  auto data = pass.subspan(9 + escapecount, inlength);
  if (!(pass[8] & nosequencestage) && escapecount >= 2) {
    const auto length = sequencestage(data, escapes[1], area);
    if (!length) return {};
    // The byte-run stage reads the sequence output from the top of the area.
    const uint32_t moved = paragraphbytes(*length);
    if (moved > area.size()) return {};
    const size_t top = area.size() - moved;
    std::memmove(area.data() + top, area.data(), moved);
    data = area.subspan(top, *length);
  }
  if (!byterunstage(data, escapes, area, outsize)) return {};
  return outsize;
}

std::optional<uint32_t> huffmanpass(std::span<const uint8_t> pass, std::span<uint8_t> area) {
  huffmancode code;
  if (!code.read(pass)) return {};
  const uint32_t outsize = unpackedsize(pass);
  if (outsize > area.size()) return {};
  const std::span<const uint8_t> stream = pass.subspan(code.streamstart);
  bitreader bits(stream);
  std::optional<fastdecoder> fast;
  if (outsize >= fastpassbytes) fast.emplace(code);
  uint8_t previous = 0;
  for (uint32_t i = 0; i < outsize;) {
    if (fast) {
      constexpr uint32_t shortest = 64;  // a shorter block is not worth starting
      const uint32_t room = blocklength(stream, bits.at(), area, i);
      if (room >= shortest) {
        uint64_t at = bits.at();
        const uint32_t want = std::min({outsize - i, room, fastdecoder::stagebytes});
        const uint32_t got = fast->block(stream, at, fast->stage.data(), 0, want);
        bits.moveto(at);
        if (code.delta) {
          for (uint32_t k = 0; k < got; ++k) area[i + k] = previous = static_cast<uint8_t>(fast->stage[k] + previous);
        } else if (got != 0) {
          std::memcpy(area.data() + i, fast->stage.data(), got);
          previous = area[i + got - 1];
        }
        i += got;
        if (got >= shortest) continue;
      }
    }
    if (i >= outsize) break;
    const auto symbol = decodesymbol(code, bits);
    if (symbol.length == 0 || !bits.skip(symbol.length)) return {};
    previous = static_cast<uint8_t>(code.delta ? symbol.symbol + previous : symbol.symbol);
    area[i++] = previous;
  }
  return outsize;
}

std::optional<uint32_t> unpack(std::span<uint8_t> area, uint32_t offset, uint32_t length) {
  if (offset > area.size() || length > area.size() - offset || length < headbytes) return {};
  std::span<const uint8_t> file = area.subspan(offset, length);
  const uint32_t finalsize = unpackedsize(file);
  int passes = 1;
  if (file[0] & multipass) {
    passes = std::max(file[0] & 0x7f, 1);
    file = file.subspan(headbytes);
  }
  std::optional<uint32_t> size;
  for (int p = 1; p <= passes; ++p) {
    if (file.empty()) return {};
    if (file[0] == runlength) size = runlengthpass(file, area);
    else if (file[0] == huffman) size = huffmanpass(file, area);
    else return {};
    if (!size) return {};
    if (p == passes) break;
    const uint32_t moved = paragraphbytes(*size);
    if (moved > area.size()) return {};
    const size_t top = area.size() - moved;
    std::memmove(area.data() + top, area.data(), moved);
    file = area.subspan(top, *size);
  }
  if (*size > finalsize) return {};
  return size;
}

}  // namespace engine::packedfile
