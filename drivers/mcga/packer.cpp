// The one-plane shape packer of the MCGA, CGA and Tandy builds.
#include <vector>

#include "drivers/mcga/shared.h"
#include "engine/exitlist.h"
#include "engine/memory.h"
#include "engine/resources.h"

namespace driver::shared {
namespace {

using engine::resources::entrycount;

farptr entrydata(farptr bundle, uint16_t i) { return engine::resources::entrypointer(bundle, i); }

// Widened before multiplying: 320 * 300 would overflow 16 bits, while even 65535 * 65535 fits in
// 32.
uint32_t shapebytes(farptr entry) {
  return static_cast<uint32_t>(pc::peek16(entry)) * pc::peek16(entry + 2);
}

// Gives 0 when at has reached n, without reading data there.
uint32_t runat(const uint8_t* data, uint32_t n, uint32_t at) {
  uint32_t r = 0;
  while (at + r < n && data[at + r] == data[at]) ++r;
  return r;
}

}  // namespace

// Holds literals back until a run of four or more, or the end of the input, forces them out.
// AAAAABC becomes 5 A, -2 B C, 0. Returns the size with the end code, or -1 if it exceeds limit.
int32_t packbytes(const uint8_t* data, uint32_t n, uint8_t* out, uint32_t limit) {
  uint32_t put = 0;
  bool overflow = false;
  auto emit = [&](uint8_t b) {
    if (put < limit) out[put] = b;
    else overflow = true;
    ++put;
  };
  uint32_t remaining = n, src = 0, litstart = 0, lit = 0;
  while (remaining != 0) {
    uint32_t r = runat(data, n, src);
    // remaining counts the bytes not yet emitted, so lit reaches it only when src is at the end.
    if (r > 3 || lit >= remaining) {
      while (lit > 0) {
        uint32_t piece = lit > packedmaxliteral ? packedmaxliteral : lit;
        emit(static_cast<uint8_t>(-static_cast<int32_t>(piece)));
        for (uint32_t i = 0; i < piece; ++i) emit(data[litstart + i]);
        litstart += piece;
        lit -= piece;
        remaining -= piece;
      }
      if (r > remaining) r = remaining;
      // A rest of three bytes or fewer is left to start the next literals.
      while (r > packedmaxrun) {
        emit(packedmaxrun);
        emit(data[src]);
        src += packedmaxrun;
        r -= packedmaxrun;
        remaining -= packedmaxrun;
      }
      if (r > 3) {
        emit(static_cast<uint8_t>(r));
        emit(data[src]);
        src += r;
        remaining -= r;
      }
      litstart = src;
      lit = 0;
    }
    // The byte after a run joins the literals untested, so AAAAABBBBB gives 5 A, -1 B, 4 B.
    ++src;
    ++lit;
  }
  emit(packedend);
  return overflow ? -1 : static_cast<int32_t>(put);
}

// Worst case, all literals: one code byte for each started piece and one end code.
uint32_t packedbound(farptr source) {
  uint16_t n = entrycount(source);
  uint32_t size = bundledirsize(n);
  for (uint16_t i = 0; i < n; ++i) {
    uint32_t bytes = shapebytes(entrydata(source, i));
    size += shapeheader + bytes + (bytes + packedmaxliteral - 1) / packedmaxliteral + 1;
  }
  return size;
}

// Builds the whole bundle aside and writes destination last; that block's size is the limit.
void packshapes(farptr source, farptr destination) {
  uint16_t n = entrycount(source);
  uint32_t limit = engine::memory::blockbytes(destination);
  uint32_t sourcebytes = engine::memory::blockbytes(source);
  std::vector<uint8_t> out(bundledirsize(n));
  pc::read(source, out.data(), 6 + 4 * n);
  std::vector<uint8_t> data;
  for (uint16_t i = 0; i < n; ++i) {
    farptr entry = entrydata(source, i);
    // Offsets count from the end of the directory, so the first is 0.
    uint32_t offset = static_cast<uint32_t>(out.size()) - bundledirsize(n);
    for (int b = 0; b < 4; ++b) out[6 + 4 * n + 4 * i + b] = static_cast<uint8_t>(offset >> (8 * b));
    uint32_t bytes = shapebytes(entry);
    // A shape whose pixels would run past its bundle is a broken file, not
    // something to read 4 GB for.
    uint32_t at = pc::linear(entry) - pc::linear(source);
    // The first test keeps the subtraction in the second from going below zero.
    if (at + shapeheader > sourcebytes || bytes > sourcebytes - at - shapeheader)
      engine::exitlist::fatalerror("packshapes - SHAPE PAST ITS BUNDLE\r\n");
    data.resize(shapeheader + bytes);
    pc::read(entry, data.data(), shapeheader + bytes);
    // The header stays unpacked, since the blits read size and position from it.
    out.insert(out.end(), data.begin(), data.begin() + shapeheader);
    size_t put = out.size();
    uint32_t room = limit > put ? static_cast<uint32_t>(limit - put) : 0;
    out.resize(put + room);
    int32_t packed = packbytes(data.data() + shapeheader, bytes, out.data() + put, room);
    if (packed < 0) engine::exitlist::fatalerror("packshapes - PACKED SHAPES DO NOT FIT\r\n");
    out.resize(put + static_cast<size_t>(packed));
  }
  pc::write(destination, out.data(), static_cast<uint32_t>(out.size()));
  // Rounds up to 16-byte units: 33 bytes keep 3.
  engine::memory::resizememory(destination, static_cast<uint16_t>((out.size() + 15) / 16));
}

}  // namespace driver::shared
