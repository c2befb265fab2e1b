// Conventional memory of the emulated PC: one 1 MiB array addressed by
// segment:offset far pointers. Game data lives here, never host pointers, so a
// bad data file can at worst scribble inside this array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>

namespace pc {

constexpr uint32_t memorysize = 0x100000;  // 1 MiB

// A real-mode far pointer. Adding to it wraps the 16-bit offset inside the
// segment, as the 8086 does; use huge() for arithmetic across segments.
struct farptr {
  uint16_t off = 0;
  uint16_t seg = 0;

  constexpr farptr() = default;
  constexpr farptr(uint16_t segment, uint16_t offset) : off(offset), seg(segment) {}

  constexpr bool isnull() const { return seg == 0 && off == 0; }
  constexpr farptr operator+(int32_t n) const {
    return farptr(seg, static_cast<uint16_t>(off + n));
  }
  constexpr farptr operator-(int32_t n) const { return *this + (-n); }
  constexpr farptr& operator+=(int32_t n) { return *this = *this + n; }
  friend constexpr bool operator==(farptr, farptr) = default;
};

// seg * 16 + off, wrapped at 1 MiB like a machine with the A20 gate closed.
constexpr uint32_t linear(farptr p) {
  return ((static_cast<uint32_t>(p.seg) << 4) + p.off) & (memorysize - 1);
}
// The normalised pointer for a linear address (offset 0 to 15).
constexpr farptr tofar(uint32_t address) {
  return farptr(static_cast<uint16_t>(address >> 4), static_cast<uint16_t>(address & 15));
}
// Pointer arithmetic across segment limits (the compiler's "huge" pointers).
constexpr farptr huge(farptr p, int32_t n) { return tofar(linear(p) + static_cast<uint32_t>(n)); }

// Raised when code asks for memory outside the 1 MiB: a programming error or a
// bound the caller should have checked. Programs report it and end.
struct memoryfault : std::runtime_error {
  explicit memoryfault(const std::string& what) : std::runtime_error(what) {}
};

namespace detail {
// The current machine's memory, kept by machine.cpp whenever another machine
// becomes current; null until the first one is booted.
extern uint8_t* currentmemory;
uint8_t* bootfirstmachine();
[[noreturn]] void runspast(farptr p, uint32_t n);
}  // namespace detail

// The memory of the current machine (see machine.h), reached without a call
// on every access: the accessors are the hottest code of the game.
inline uint8_t* memorybase() {
  uint8_t* m = detail::currentmemory;
  return m ? m : detail::bootfirstmachine();
}
inline std::span<uint8_t, memorysize> ram() { return std::span<uint8_t, memorysize>(memorybase(), memorysize); }

// A host view of n bytes from p on, contiguous in linear memory; a view that
// would run past 1 MiB throws memoryfault. The view is only valid until the
// next call that may switch machines; never store it.
inline std::span<uint8_t> bytes(farptr p, uint32_t n) {
  const uint32_t start = linear(p);
  if (n > memorysize - start) [[unlikely]]
    detail::runspast(p, n);
  return {memorybase() + start, n};
}
inline uint8_t* at(farptr p, uint32_t n) { return bytes(p, n).data(); }

inline uint8_t peek8(farptr p) { return memorybase()[linear(p)]; }
inline void poke8(farptr p, uint8_t v) { memorybase()[linear(p)] = v; }

// Words and dwords are little-endian; their bytes wrap within the segment
// (and at 1 MiB), so only an access that straddles either goes byte by byte.
inline bool contiguous(farptr p, uint32_t n) { return p.off <= 0x10000 - n && linear(p) <= memorysize - n; }

inline uint16_t peek16(farptr p) {
  if (contiguous(p, 2)) [[likely]] {
    const uint8_t* m = memorybase() + linear(p);
    return static_cast<uint16_t>(m[0] | (m[1] << 8));
  }
  return static_cast<uint16_t>(peek8(p) | (peek8(p + 1) << 8));
}
inline void poke16(farptr p, uint16_t v) {
  if (contiguous(p, 2)) [[likely]] {
    uint8_t* m = memorybase() + linear(p);
    m[0] = static_cast<uint8_t>(v);
    m[1] = static_cast<uint8_t>(v >> 8);
    return;
  }
  poke8(p, static_cast<uint8_t>(v));
  poke8(p + 1, static_cast<uint8_t>(v >> 8));
}
inline uint32_t peek32(farptr p) {
  if (contiguous(p, 4)) [[likely]] {
    const uint8_t* m = memorybase() + linear(p);
    return m[0] | (m[1] << 8) | (m[2] << 16) | (static_cast<uint32_t>(m[3]) << 24);
  }
  return peek16(p) | (static_cast<uint32_t>(peek16(p + 2)) << 16);
}
inline void poke32(farptr p, uint32_t v) {
  poke16(p, static_cast<uint16_t>(v));
  poke16(p + 2, static_cast<uint16_t>(v >> 16));
}
// A far pointer stored in memory: offset word, then segment word.
inline farptr peekfar(farptr p) { return farptr(peek16(p + 2), peek16(p)); }
inline void pokefar(farptr p, farptr v) {
  poke16(p, v.off);
  poke16(p + 2, v.seg);
}

void copy(farptr destination, farptr source, uint32_t n);  // memmove semantics
void fill(farptr destination, uint8_t value, uint32_t n);
// Nothing to copy: the host side may be an empty buffer without storage.
inline void read(farptr source, void* destination, uint32_t n) {
  auto from = bytes(source, n);
  if (n != 0) std::memcpy(destination, from.data(), n);
}
inline void write(farptr destination, const void* source, uint32_t n) {
  auto to = bytes(destination, n);
  if (n != 0) std::memcpy(to.data(), source, n);
}
// A NUL-terminated string in memory, at most limit bytes long.
std::string peekstring(farptr p, uint32_t limit = 256);

}  // namespace pc
