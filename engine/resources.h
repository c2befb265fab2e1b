// Resource directories: the directory of named entries at the start of
// every resource, shape and sound file, found by four-character keys.
// Layout: 32-bit total size, 16-bit entry count N, N four-character names,
// N 32-bit offsets counted from the data base at 6 + 8N.
//
// A directory is trusted only as far as its block reaches: one whose names
// and offsets do not fit in the block holds no entries, and an entry whose
// data would start outside the block is not found.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/memory.h"

namespace engine::resources {

constexpr uint32_t countoffset = 4;
constexpr uint32_t namesoffset = 6;
constexpr int keylength = 4;

// The key as looked up: the first NUL and what follows it, up to four
// characters, become blanks. The caller's string is not changed.
struct key {
  char c[keylength + 1];
};
key padkey(const char* name);

// The directory as bytes: the number of entries it holds (0 when its tables
// do not fit), and the data offset of an entry from the start.
uint16_t entrycount(std::span<const uint8_t> directory);
std::optional<uint32_t> entryoffset(std::span<const uint8_t> directory, uint16_t index);
std::optional<uint32_t> findentry(std::span<const uint8_t> directory, const key& k);

// The same on a directory at offset 0 of its segment. Results are
// normalised far pointers (offset 0 to 15).
pc::farptr locateentry(pc::farptr directory, const char* name);  // 0 when missing
// The same with the bytes the entry may take: up to the nearest entry data
// after its start, or the end of the block.
pc::farptr locateentrybytes(pc::farptr directory, const char* name, uint32_t& size);
// Missing names end in "locateshape - %-4.4s SHAPE NOT FOUND\r\n".
pc::farptr locateshape(pc::farptr directory, const char* name);
// Missing names end in "locatesound - %-4.4s SOUND NOT FOUND\r\n".
pc::farptr locatesound(pc::farptr directory, const char* name);
uint16_t entrycount(pc::farptr directory);
// The data of entry i, or 0 for an index past the entries.
pc::farptr entrypointer(pc::farptr directory, uint16_t index);
// Every four-character key of `names` (a string of keys one after the
// other) through locateshape into results; returns the last (0 for none).
pc::farptr locateshapes(pc::farptr directory, const char* names, pc::farptr* results);

}  // namespace engine::resources
