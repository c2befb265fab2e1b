// The memory manager: all conventional memory behind the program as one arena
// of named blocks. Blocks in use stack up from the bottom; released blocks can
// stay cached under their names in a second stack that grows down from the top,
// so that loading the same file again moves the block back instead of reading
// the disk. Sizes are 16-byte paragraphs; every block pointer has offset 0.
// Every failure is fatal (fatalerror); callers that want to avoid that ask
// freeparagraphs or largestfreebytes first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/memory.h"

namespace engine::memory {

constexpr int slotcount = 50;      // slot 0 and slot 49 are sentinels
constexpr int firstblockslot = 1;
constexpr int lastblockslot = 48;
constexpr int namelength = 12;

enum slotflags : uint16_t { slotfree = 0, slotcached = 1, slotinuse = 2 };

// One entry of the table of named blocks.
struct memoryslot {
  char name[namelength];  // NUL-terminated when shorter than 12 bytes
  uint16_t size;          // paragraphs
  uint16_t segment;       // first paragraph of the block
  uint16_t flags;         // slotflags
};
static_assert(sizeof(memoryslot) == 18);
static_assert(offsetof(memoryslot, size) == 12);
static_assert(offsetof(memoryslot, segment) == 14);
static_assert(offsetof(memoryslot, flags) == 16);

// Arena set-up. The first call claims the memory from DOS; every call forgets
// all blocks without moving anything.
void initmemory();                          // all conventional memory (up to A000h)
void initmemoryspare(uint16_t paragraphs);  // leaves that many paragraphs to DOS
void initarena(uint16_t topsegment);

pc::farptr reservememory(const char* name, uint16_t paragraphs);
pc::farptr reservebytes(const char* name, uint32_t bytes);  // bytes / 16 + 1 paragraphs
// Releases the block, keeping a cached copy when there is room: returns the
// copy (its segment, the offset as passed) or a pointer with segment 0.
pc::farptr releasememory(pc::farptr block);
void freememory(pc::farptr block);  // released for good, no copy
// A cached block of that name back in use, or a null pointer. A name without
// an extension also finds the name with any extension.
pc::farptr recallmemory(const char* name);
int16_t iscached(const char* name);  // 1 when recallmemory would find the name

uint16_t blocksize(pc::farptr block);
uint32_t blockbytes(pc::farptr block);
// Shrinks any block, or grows the in-use top block.
void resizememory(pc::farptr block, uint16_t paragraphs);
// Moves the block down behind the nearest block in use below it.
pc::farptr movememorydown(pc::farptr block);

uint16_t freeparagraphs();   // arena end - end of the in-use top block
uint32_t largestfreebytes();  // freeparagraphs * 16

// The part of a path behind its last ':' or '\' (the whole path without one).
const char* stripdirectory(const char* path);
uint32_t farptrtolinear(pc::farptr p);
pc::farptr lineartofarptr(uint32_t address);

// Block moves in pieces of at most 64 KB: forwards for moves to lower
// addresses, backwards (from the end) for moves to higher addresses.
void copyparagraphs(uint16_t sourcesegment, uint16_t destinationsegment, uint16_t paragraphs);
void copyparagraphsback(uint16_t sourcesegment, uint16_t destinationsegment, uint16_t paragraphs);

// A look at the table, for diagnostics and tests.
struct arenastate {
  uint16_t start;
  uint16_t end;
  uint16_t highwater;
  int16_t inusetop;     // slot
  int16_t cachebottom;  // slot
};
arenastate arena();
memoryslot slot(int index);  // index 0 to 49

}  // namespace engine::memory
