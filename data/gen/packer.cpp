#include "packer.h"

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <queue>

namespace datagen::packer {
namespace {

constexpr size_t maxlongrun = 32768;
constexpr size_t minrun = 4;          // shorter runs stay literal
constexpr size_t maxperiod = 64;      // longest sequence the packer looks for
constexpr size_t maxsequence = 32768;
constexpr int maxcodelength = 16;
constexpr size_t loaderslack = 64;

void put24(bytes& b, size_t v) {
  if (v > 0xFFFFFF) fail("packed data over 16 MB");
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v >> 16));
}

// Byte values ordered from least to most frequent (lowest value first).
std::vector<uint8_t> byrarity(const bytes& data) {
  std::array<size_t, 256> count{};
  for (uint8_t b : data) ++count[b];
  std::vector<uint8_t> values(256);
  std::iota(values.begin(), values.end(), 0);
  std::stable_sort(values.begin(), values.end(), [&](uint8_t a, uint8_t b) { return count[a] < count[b]; });
  return values;
}

// The escapes: 1 a run of up to 255, 2 one byte as it is (the sequence
// marker when the sequence stage runs), 3 a run of up to 32768.
struct escapes {
  uint8_t shortrun, single, longrun;
  bool isescape(uint8_t v) const { return v == shortrun || v == single || v == longrun; }
};

// The byte-run stage. With `avoid` set no byte of the output equals it (the
// sequence marker): runs are cut so no count byte equals it.
bytes byteruns(const bytes& data, const escapes& e, const int avoid) {
  bytes out;
  auto isavoided = [&](size_t v) { return avoid >= 0 && static_cast<int>(v & 0xff) == avoid; };
  for (size_t i = 0; i < data.size();) {
    const uint8_t v = data[i];
    size_t n = 1;
    while (i + n < data.size() && data[i + n] == v && n < maxlongrun) ++n;
    if (n > 255) {
      while (isavoided(n) || isavoided(n >> 8)) --n;
      out.insert(out.end(), {e.longrun, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), v});
    } else if (n >= minrun || e.isescape(v)) {
      if (avoid < 0 && n == 1) {
        out.insert(out.end(), {e.single, v});
      } else {
        if (isavoided(n)) --n;
        out.insert(out.end(), {e.shortrun, static_cast<uint8_t>(n), v});
      }
    } else {
      out.insert(out.end(), data.begin() + i, data.begin() + i + n);
    }
    i += n;
  }
  return out;
}

// How many times the `period` bytes at i stand in a row (at most 257, and at
// most maxsequence bytes in all).
size_t repetitions(const bytes& data, size_t i, size_t period) {
  size_t times = 1;
  while (times < 257 && (times + 1) * period <= maxsequence && i + (times + 1) * period <= data.size() &&
         std::equal(data.begin() + i, data.begin() + i + period, data.begin() + i + times * period))
    ++times;
  return times;
}

// The sequence stage: marker, sequence, marker, count byte.
bytes sequences(const bytes& data, uint8_t marker) {
  bytes out;
  for (size_t i = 0; i < data.size();) {
    size_t bestperiod = 0, besttimes = 0, bestsaving = 0;
    for (size_t p = 2; p <= maxperiod && i + 2 * p <= data.size(); ++p) {
      const size_t t = repetitions(data, i, p);
      const size_t covered = p * t, cost = p + 3;
      if (t >= 2 && covered > cost && covered - cost > bestsaving) {
        bestperiod = p;
        besttimes = t;
        bestsaving = covered - cost;
      }
    }
    if (bestperiod == 0) {
      out.push_back(data[i++]);
      continue;
    }
    out.push_back(marker);
    out.insert(out.end(), data.begin() + i, data.begin() + i + bestperiod);
    out.push_back(marker);
    out.push_back(static_cast<uint8_t>(besttimes == 256 ? 0 : besttimes == 257 ? 1 : besttimes));
    i += bestperiod * besttimes;
  }
  return out;
}

// Code lengths of a Huffman code for the counts, none over the limit: the
// counts are halved (keeping every used symbol) until the tree fits.
std::array<int, 256> codelengths(std::array<uint64_t, 256> count) {
  for (;;) {
    std::array<int, 256> length{};
    using node = std::pair<uint64_t, int>;  // weight, index
    std::priority_queue<node, std::vector<node>, std::greater<node>> queue;
    std::vector<int> parent(512, -1);
    int used = 0, next = 256;
    for (int s = 0; s < 256; ++s)
      if (count[s]) {
        queue.push({count[s], s});
        ++used;
      }
    if (used == 1) {
      for (int s = 0; s < 256; ++s) length[s] = count[s] ? 1 : 0;
      return length;
    }
    while (queue.size() > 1) {
      const node a = queue.top();
      queue.pop();
      const node b = queue.top();
      queue.pop();
      parent[a.second] = parent[b.second] = next;
      queue.push({a.first + b.first, next++});
    }
    int longest = 0;
    std::array<int, maxcodelength + 2> perlength{};
    for (int s = 0; s < 256; ++s) {
      if (!count[s]) continue;
      for (int n = parent[s]; n != -1; n = parent[n]) ++length[s];
      longest = std::max(longest, length[s]);
      if (length[s] <= maxcodelength) ++perlength[length[s]];
    }
    const bool storable = std::all_of(perlength.begin(), perlength.end(), [](int n) { return n <= 255; });
    if (longest <= maxcodelength && storable) return length;
    // Too long: flatten the counts. Too many codes of one length (all 256
    // values equally often): make every other one a little more frequent.
    for (int s = 0; s < 256; ++s)
      if (count[s]) count[s] = storable ? (count[s] + 1) / 2 : count[s] * 2 + (s & 1);
  }
}

}  // namespace

bytes runlengthpass(const bytes& data, bool withsequences) {
  std::array<size_t, 256> seen{};
  for (uint8_t b : data) ++seen[b];
  std::vector<uint8_t> rare = byrarity(data);
  // The sequence marker must not occur in the data, nor be 0 or 1, which a
  // run of one byte needs as its count: without such a value there is no
  // sequence stage.
  const auto marker = std::find_if(rare.begin(), rare.end(), [&](uint8_t v) { return v >= 2 && seen[v] == 0; });
  const bool sequencestage = withsequences && marker != rare.end();
  if (sequencestage) std::rotate(rare.begin(), marker, marker + 1);
  const escapes e{rare[1], rare[0], rare[2]};
  bytes stream = byteruns(data, e, sequencestage ? e.single : -1);
  if (sequencestage) stream = sequences(stream, e.single);
  bytes out{1};
  put24(out, data.size());
  put24(out, stream.size());
  out.push_back(0);  // the input length is 32-bit
  out.push_back(static_cast<uint8_t>(3 | (sequencestage ? 0 : 0x80)));
  out.insert(out.end(), {e.shortrun, e.single, e.longrun});
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

bytes huffmanpass(const bytes& data, bool delta) {
  bytes symbols(data.size());
  uint8_t previous = 0;
  for (size_t i = 0; i < data.size(); ++i) {
    symbols[i] = delta ? static_cast<uint8_t>(data[i] - previous) : data[i];
    previous = data[i];
  }
  std::array<uint64_t, 256> count{};
  for (uint8_t s : symbols) ++count[s];
  const std::array<int, 256> length = codelengths(count);
  const int longest = std::max(1, *std::max_element(length.begin(), length.end()));

  // Canonical order: by length, then by value.
  std::vector<uint8_t> order;
  for (int l = 1; l <= longest; ++l)
    for (int s = 0; s < 256; ++s)
      if (length[s] == l) order.push_back(static_cast<uint8_t>(s));
  std::array<uint32_t, 256> code{};
  uint32_t next = 0;
  size_t at = 0;
  for (int l = 1; l <= longest; ++l) {
    for (; at < order.size() && length[order[at]] == l; ++at) code[order[at]] = next++;
    next <<= 1;
  }

  bytes out{2};
  put24(out, data.size());
  out.push_back(static_cast<uint8_t>(longest | (delta ? 0x80 : 0)));
  for (int l = 1; l <= longest; ++l)
    out.push_back(static_cast<uint8_t>(std::count(length.begin(), length.end(), l)));
  out.insert(out.end(), order.begin(), order.end());
  uint32_t pending = 0;
  int bits = 0;
  for (uint8_t s : symbols) {
    for (int b = length[s] - 1; b >= 0; --b) {
      pending = (pending << 1) | ((code[s] >> b) & 1);
      if (++bits == 8) {
        out.push_back(static_cast<uint8_t>(pending));
        pending = bits = 0;
      }
    }
  }
  if (bits) out.push_back(static_cast<uint8_t>(pending << (8 - bits)));
  return out;
}

bytes pack(const bytes& data, const std::vector<pass>& passes) {
  if (passes.empty() || passes.size() > 127) fail("a packed file needs 1 to 127 passes");
  bytes current = data;
  for (pass p : passes) {
    switch (p) {
      case pass::runlength: current = runlengthpass(current, false); break;
      case pass::runlengthsequences: current = runlengthpass(current, true); break;
      case pass::huffman: current = huffmanpass(current, false); break;
      case pass::huffmandelta: current = huffmanpass(current, true); break;
    }
  }
  bytes out;
  if (passes.size() > 1) {
    out.push_back(static_cast<uint8_t>(0x80 | passes.size()));
    put24(out, data.size());
  }
  out.insert(out.end(), current.begin(), current.end());
  // The game unpacks in a block of the unpacked size and 64 bytes more.
  const size_t room = ((data.size() + 15) & ~size_t{15}) + loaderslack;
  if (((out.size() + 15) & ~size_t{15}) > room) fail("the data does not pack into the loader's room; try other passes");
  return out;
}

std::string packedname(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) fail("no extension to pack: " + name);
  return name.substr(0, dot + 1) + "p" + name.substr(dot + 1, 2);
}

}  // namespace datagen::packer
