// The EGA adapter's planar display memory: four bit planes of 64 KB behind
// segment A000h, which the processor reaches only through the sequencer's map
// mask and the graphics controller. read() and write() are the CPU's byte
// accesses to A000:offset in the planar modes: a read loads the four latches,
// a write goes through the write mode, set/reset, rotation, function and bit
// mask; store() is a run of writes of one value (a string store). The rest of memory stays plain, so code that draws on the EGA screen
// calls these for every byte of display memory.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace pc {

namespace egaregister {
// Sequencer (ports 3C4h/3C5h).
constexpr uint8_t mapmask = 2;
// Graphics controller (ports 3CEh/3CFh).
constexpr uint8_t setreset = 0;
constexpr uint8_t enablesetreset = 1;
constexpr uint8_t datarotate = 3;  // bits 0-2 rotation, bits 3-4 function
constexpr uint8_t readmap = 4;
constexpr uint8_t mode = 5;        // bits 0-1 write mode
constexpr uint8_t bitmask = 8;
// Function select values of the data rotate register.
constexpr uint8_t replace = 0x00, andlatch = 0x08, orlatch = 0x10, xorlatch = 0x18;
// CRT controller (at the port the BIOS data word 0040:0063 names).
constexpr uint8_t starthigh = 0x0C;
constexpr uint8_t startlow = 0x0D;
constexpr uint8_t offset = 0x13;  // words per row
}  // namespace egaregister

struct egaadapter {
  static constexpr uint32_t planebytes = 0x10000;
  static constexpr uint16_t segment = 0xA000;

  std::array<uint8_t, 8> sequencer{};
  std::array<uint8_t, 16> graphics{};
  uint8_t sequencerindex = 0, graphicsindex = 0;
  std::array<uint8_t, 4> latch{};
  std::array<std::array<uint8_t, planebytes>, 4> plane{};

  // Read mode 0: the latches take all four planes, the byte comes from the
  // plane the read map select names.
  uint8_t read(uint16_t offset) {
    for (int p = 0; p < 4; ++p) latch[p] = plane[p][offset];
    return plane[graphics[egaregister::readmap] & 3][offset];
  }

  void write(uint16_t offset, uint8_t value) {
    std::array<uint8_t, 4> stored;
    uint8_t planes = written(value, stored);
    for (int p = 0; p < 4; ++p)
      if (planes >> p & 1) plane[p][offset] = stored[p];
  }

  // count writes of the same value from offset on (a string store): no read
  // comes between them, so the latches and with them every byte stay the same.
  void store(uint16_t offset, uint32_t count, uint8_t value) {
    std::array<uint8_t, 4> stored;
    uint8_t planes = written(value, stored);
    while (count > 0) {
      uint32_t run = count < planebytes - offset ? count : planebytes - offset;
      for (int p = 0; p < 4; ++p)
        if (planes >> p & 1) std::fill_n(plane[p].begin() + offset, run, stored[p]);
      count -= run;
      offset = 0;
    }
  }

  // The power-on and mode-set state: all planes written, write mode 0,
  // replace, every bit through.
  void resetregisters() {
    sequencer.fill(0);
    graphics.fill(0);
    sequencer[egaregister::mapmask] = 0x0F;
    graphics[egaregister::bitmask] = 0xFF;
  }

 private:
  // What a CPU write of value stores in each plane, and the planes it reaches.
  uint8_t written(uint8_t value, std::array<uint8_t, 4>& stored) const {
    const uint8_t planes = sequencer[egaregister::mapmask] & 0x0F;
    const uint8_t writemode = graphics[egaregister::mode] & 3;
    if (writemode == 1) {  // the latches, stored as they are
      stored = latch;
      return planes;
    }
    if (writemode == 3) return 0;  // there is no write mode 3 on the EGA
    const uint8_t rotate = graphics[egaregister::datarotate] & 7;
    const uint8_t function = graphics[egaregister::datarotate] >> 3 & 3;
    const uint8_t mask = graphics[egaregister::bitmask];
    const uint8_t rotated = static_cast<uint8_t>(value >> rotate | value << (8 - rotate));
    for (int p = 0; p < 4; ++p) {
      uint8_t v;
      if (writemode == 2) v = (value >> p & 1) ? 0xFF : 0x00;
      else if (graphics[egaregister::enablesetreset] >> p & 1) v = (graphics[egaregister::setreset] >> p & 1) ? 0xFF : 0x00;
      else v = rotated;
      if (function == 1) v &= latch[p];
      else if (function == 2) v |= latch[p];
      else if (function == 3) v ^= latch[p];
      stored[p] = static_cast<uint8_t>((v & mask) | (latch[p] & ~mask));
    }
    return planes;
  }
};

// The current machine's adapter.
egaadapter& ega();

}  // namespace pc
