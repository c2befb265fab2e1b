// What the EGA entries share: the register outputs, the driver's data block
// with its row tables, and the two kinds of target. A video page (plane-0
// segment A000h) is written through the graphics controller; a window in
// memory plane by plane with plain loads and stores, each present plane in a
// segment of its own. Every entry leaves the graphics controller in write
// mode 0 with function replace, bit mask FFh and set/reset disabled.
#pragma once

#include <cstdint>

#include "drivers/ega/ega.h"
#include "platform/cpu.h"
#include "platform/ega.h"
#include "platform/memory.h"

namespace ega::planar {

using namespace pc::egaregister;

constexpr uint16_t sequencerport = 0x3C4;
constexpr uint16_t graphicsport = 0x3CE;

// Index in the low byte, value in the high byte: one 16-bit output.
inline void graphics(uint8_t index, uint8_t value) {
  pc::outw(graphicsport, static_cast<uint16_t>(index | value << 8));
}
inline void setmapmask(uint8_t planes) { pc::outw(sequencerport, static_cast<uint16_t>(mapmask | planes << 8)); }
void crtc(uint8_t index, uint8_t value);  // at the port the BIOS names

// The driver's data segment: row-table space, page descriptors, palette.
uint16_t dataseg();

inline uint16_t rowoffset(const driver::window& w, int32_t y) {
  return pc::peek16(pc::farptr(dataseg(), static_cast<uint16_t>(w.rowtable + 2 * y)));
}

inline bool onscreen(const driver::window& w) { return w.segment == screensegment; }

// Plane p's segment of a window in memory; 0 when the window lacks the plane.
inline uint16_t planesegment(const driver::window& w, int p) {
  switch (p) {
    case 0: return w.segment;
    case 1: return w.plane1;
    case 2: return w.plane2;
    default: return w.plane3;
  }
}

// A byte of a plane of a window in memory; offsets wrap inside the segment.
inline uint8_t& planebyte(uint16_t segment, uint16_t offset) {
  return pc::ram()[pc::linear(pc::farptr(segment, offset))];
}

// Byte columns round towards minus infinity; a run from pixel x begins under
// firstmask(x) and one that ends at pixel x (included) ends under lastmask(x).
inline int32_t bytecolumn(int32_t x) { return x >> 3; }
inline uint8_t pixelbit(int32_t x) { return static_cast<uint8_t>(0x80 >> (x & 7)); }
inline uint8_t firstmask(int32_t x) { return static_cast<uint8_t>(0xFF >> (x & 7)); }
inline uint8_t lastmask(int32_t x) { return static_cast<uint8_t>(0xFF << (7 - (x & 7))); }

// The colour nibble of a colour word and the byte a plane takes from it.
inline uint8_t colournibble(uint16_t colour) { return static_cast<uint8_t>(colour & 0x0F); }
inline uint8_t planefill(uint8_t colour, int p) { return (colour >> p & 1) ? 0xFF : 0x00; }

// How the raw and packed blits combine a shape byte with the destination.
enum class blitmode : uint8_t { andmode, copymode, ormode };
inline uint8_t functionof(blitmode m) {
  return m == blitmode::andmode ? andlatch : m == blitmode::ormode ? orlatch : replace;
}
inline uint8_t combined(uint8_t destination, uint8_t value, blitmode m) {
  return m == blitmode::andmode ? (destination & value) : m == blitmode::ormode ? (destination | value) : value;
}
// value under mask, the destination's own bits elsewhere, combined by the mode.
inline uint8_t merged(uint8_t destination, uint8_t value, uint8_t mask, blitmode m) {
  return static_cast<uint8_t>((combined(destination, value, m) & mask) | (destination & ~mask));
}

// Source bytes of shapes by linear address, wrapping at 1 MiB.
struct source {
  const uint8_t* memory = pc::ram().data();
  uint8_t operator()(uint32_t linear) const { return memory[linear & (pc::memorysize - 1)]; }
};

// The placings of the shape entries.
enum class place : uint8_t { hot, xy, pos };
struct placed {
  int32_t x, y;
  driver::shape header;
  uint32_t data;  // linear address of the first data byte
};
placed placeshape(farptr shape, place how, int16_t x, int16_t y);

// The data blocks a shape lists: plane bytes from 12 on while the low nibble
// is not 0, at most four.
int listedblocks(const driver::shape& s);
inline uint32_t fillerof(const driver::shape& s) { return s.planes[3] >> 4; }
inline uint32_t blockbytes(const driver::shape& s) {
  return static_cast<uint32_t>(s.width) * s.height + fillerof(s);
}

}  // namespace ega::planar
