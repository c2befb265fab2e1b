// The resource directory reader on any bytes: the first four bytes are the
// key looked up, the rest a directory, both as bytes and loaded in a memory
// block of its size. Lookups must stay inside the block.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/memory.h"
#include "engine/resources.h"
#include "platform/machine.h"
#include "platform/memory.h"

namespace res = engine::resources;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static pc::scopedmachine machine;
  if (size < 4 || size > 200000) return 0;
  const std::string name(reinterpret_cast<const char*>(data), 4);
  const std::span<const uint8_t> directory(data + 4, size - 4);
  const res::key k = res::padkey(name.c_str());
  res::findentry(directory, k);
  const uint16_t count = res::entrycount(directory);
  for (uint16_t i = 0; i < count && i < 64; ++i) res::entryoffset(directory, i);

  engine::memory::initmemory();
  const pc::farptr block = engine::memory::reservebytes("fuzz.res", static_cast<uint32_t>(directory.size()));
  pc::write(block, directory.data(), static_cast<uint32_t>(directory.size()));
  const pc::farptr found = res::locateentry(block, name.c_str());
  if (!found.isnull()) {
    const uint32_t end = pc::linear(block) + engine::memory::blockbytes(block);
    if (pc::linear(found) >= end) __builtin_trap();
  }
  for (uint16_t i = 0; i < res::entrycount(block) && i < 64; ++i) res::entrypointer(block, i);
  return 0;
}
