/*
 * Looks up named entries by a linear search of a directory's key table. The far-pointer calls
 * measure how much of the memory block lies behind the directory and hand that span to the
 * span-based routines, which check the tables against its size before reading names or offsets. A
 * found offset is turned back into a far pointer; a miss becomes a null one, or a fatal error for
 * shapes and sounds.
 */
#include "engine/resources.h"

#include <algorithm>
#include <cstring>

#include "engine/exitlist.h"
#include "engine/memory.h"

namespace engine::resources {
namespace {

uint32_t le32(std::span<const uint8_t> b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// The names and the offsets take four bytes an entry each, so three entries put the data at 6 + 24
// = 30.
uint32_t database(uint16_t count) { return namesoffset + 8u * count; }

bool namematches(const uint8_t* stored, const key& k) {
  for (int i = 0; i < keylength; ++i) {
    // The first difference settles the match; bytes after a stored NUL are not compared.
    if (stored[i] == static_cast<uint8_t>(k.c[i])) continue;
    // A name stored shorter, padded with NUL bytes, matches the blanks.
    return stored[i] == 0 && k.c[i] == ' ';
  }
  return true;
}

// The bytes from the directory's segment to the end of the memory block
// that holds it; to the end of memory when it lies in no block.
std::span<const uint8_t> directorybytes(pc::farptr directory) {
  const uint16_t segment = directory.seg;
  uint32_t room = pc::memorysize - static_cast<uint32_t>(segment) * 16;
  for (int i = memory::firstblockslot; i <= memory::lastblockslot; ++i) {
    const memory::memoryslot s = memory::slot(i);
    if (s.flags == memory::slotinuse && segment >= s.segment && segment - s.segment < s.size) {
      // Segments and slot sizes count 16-byte units. A directory 0x10 units into a block of 0x100
      // has 0xF0 * 16 = 3840 bytes left.
      room = static_cast<uint32_t>(s.size - (segment - s.segment)) * 16;
      break;
    }
  }
  return pc::bytes(pc::farptr(segment, 0), room);
}

pc::farptr entryat(pc::farptr directory, uint32_t offset) {
  return pc::tofar(static_cast<uint32_t>(directory.seg) * 16 + offset);
}

pc::farptr locate(pc::farptr directory, const char* name, const char* missing) {
  const key k = padkey(name);
  if (const auto offset = findentry(directorybytes(directory), k)) return entryat(directory, *offset);
  if (missing) exitlist::fatalerror(missing, k.c);
  return {};
}

}  // namespace

key padkey(const char* name) {
  key k{{' ', ' ', ' ', ' ', '\0'}};
  // Stopping at the NUL leaves the blanks in place, and the fifth byte stays NUL so that the key
  // can be printed.
  for (int i = 0; i < keylength && name[i] != '\0'; ++i) k.c[i] = name[i];
  return k;
}

uint16_t entrycount(std::span<const uint8_t> directory) {
  if (directory.size() < namesoffset) return 0;
  const uint16_t count = static_cast<uint16_t>(directory[countoffset] | (directory[countoffset + 1] << 8));
  // A count whose tables don't fit gives 0, not a smaller count: 40 bytes can hold the tables of 4
  // entries (38) but not of 5 (46).
  return database(count) <= directory.size() ? count : 0;
}

std::optional<uint32_t> entryoffset(std::span<const uint8_t> directory, uint16_t index) {
  const uint16_t count = entrycount(directory);
  if (index >= count) return {};
  // The sum is 64 bits wide because a huge stored offset could wrap in 32 bits and pass the check
  // below.
  const uint64_t at = uint64_t{database(count)} + le32(directory, namesoffset + 4u * count + 4u * index);
  if (at >= directory.size()) return {};
  return static_cast<uint32_t>(at);
}

std::optional<uint32_t> findentry(std::span<const uint8_t> directory, const key& k) {
  const uint16_t count = entrycount(directory);
  // The first of two equal names wins, even if its offset turns out to be unusable.
  for (uint16_t i = 0; i < count; ++i)
    if (namematches(&directory[namesoffset + 4u * i], k)) return entryoffset(directory, i);
  return {};
}

pc::farptr locateentry(pc::farptr directory, const char* name) { return locate(directory, name, nullptr); }

pc::farptr locateentrybytes(pc::farptr directory, const char* name, uint32_t& size) {
  const std::span<const uint8_t> b = directorybytes(directory);
  const auto found = findentry(b, padkey(name));
  size = 0;
  if (!found) return {};
  // Entries need not be stored in key order.
  uint32_t end = static_cast<uint32_t>(b.size());
  // Entries at the same start are passed over, so two names for one piece of data get the same
  // size. With starts 46, 100 and 80, the entry at 46 gets 34 bytes.
  for (uint16_t i = 0, n = entrycount(b); i < n; ++i)
    if (const auto at = entryoffset(b, i); at && *at > *found) end = std::min(end, *at);
  size = end - *found;
  return entryat(directory, *found);
}

pc::farptr locateshape(pc::farptr directory, const char* name) {
  return locate(directory, name, "locateshape - %-4.4s SHAPE NOT FOUND\r\n");
}

pc::farptr locatesound(pc::farptr directory, const char* name) {
  return locate(directory, name, "locatesound - %-4.4s SOUND NOT FOUND\r\n");
}

uint16_t entrycount(pc::farptr directory) { return entrycount(directorybytes(directory)); }

pc::farptr entrypointer(pc::farptr directory, uint16_t index) {
  const auto offset = entryoffset(directorybytes(directory), index);
  return offset ? entryat(directory, *offset) : pc::farptr{};
}

pc::farptr locateshapes(pc::farptr directory, const char* names, pc::farptr* results) {
  pc::farptr last;
  for (size_t at = 0; names[at] != '\0'; at += keylength) {
    // The fifth byte must be zero beforehand, as strncpy adds no NUL after four full characters.
    char name[keylength + 1] = {};
    std::strncpy(name, names + at, keylength);
    last = locateshape(directory, name);
    *results++ = last;
    // A short last key ends the list here; another step of four would jump over the string's NUL.
    if (std::strlen(name) < keylength) break;
  }
  return last;
}

}  // namespace engine::resources
