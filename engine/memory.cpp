/*
 * Hands out named blocks, counted in 16-byte paragraphs, from one arena claimed from DOS. Blocks
 * in use are stacked upwards from the arena start; releasememory can leave a cached copy at the
 * top, and those copies grow downwards. recallmemory finds a copy by name and brings it back into
 * use, while reservations push out cached blocks when they need the room. inusetop and cachebottom
 * mark the two fronts in the slot table, and the arena must be set up before the first
 * reservation.
 */
#include "engine/memory.h"

#include <algorithm>
#include <cstring>

#include "engine/exitlist.h"
#include "platform/cpu.h"
#include "platform/modulestate.h"

namespace engine::memory {
namespace {

// The sentinels never hold a block. The bottom one stays in use, so downward searches stop there;
// the top one stands at the arena end.
constexpr int bottomsentinel = 0;
constexpr int topsentinel = slotcount - 1;
constexpr uint16_t conventionaltop = 0xA000;
constexpr uint16_t probeparagraphs = 100;
constexpr uint16_t copypiece = 4096;  // paragraphs: 64 KB

struct memorystate {
  memoryslot slots[slotcount];
  uint16_t start = 0;
  uint16_t end = 0;
  uint16_t highwater = 0;
  uint16_t claimedend = 0;  // what DOS granted; later set-ups may lower the end
  bool claimed = false;
  int inusetop = bottomsentinel;
  int cachebottom = topsentinel;

  memorystate() {
    for (memoryslot& s : slots) {
      std::memset(s.name, ' ', namelength);
      s.size = s.segment = 0;
      s.flags = slotfree;
    }
    slots[bottomsentinel].flags = slotinuse;
    slots[topsentinel].flags = slotcached;
  }
};
pc::modulestate<memorystate> self;

// Kept in 32 bits: segment F000h with 2000h paragraphs ends at 11000h, which 16 bits would turn
// into 1000h.
uint32_t blockend(const memoryslot& s) { return uint32_t{s.segment} + s.size; }
uint32_t inuseend() { return blockend(self.slots[self.inusetop]); }
bool cacheempty() { return self.cachebottom == topsentinel; }

void setname(memoryslot& s, const char* name) {
  std::strncpy(s.name, stripdirectory(name), namelength);
}

// Gives up the lowest cached block, the one cached most recently.
void giveuplowestcached() {
  // The cache must not be empty. Stepping up one slot relies on cached slots lying side by side,
  // which compactcache restores after a recall.
  self.slots[self.cachebottom].flags = slotfree;
  ++self.cachebottom;
}

// A 16-bit end; a block end past FFFFh reads as FFFFh so it can never pass
// for a small one.
void notehighwater(uint32_t end) {
  const uint16_t end16 = static_cast<uint16_t>(std::min<uint32_t>(end, 0xFFFF));
  if (end16 >= self.highwater) self.highwater = end16;
}

// With no cached blocks this compares with the top sentinel, so the same test tells when the arena
// itself is full.
bool overlapscache(uint32_t end) { return end > self.slots[self.cachebottom].segment; }

int findslot(pc::farptr block) {
  for (int i = self.inusetop; i >= firstblockslot; --i) {
    if (self.slots[i].segment == block.seg) return i;
  }
  exitlist::fatalerror("memory manager - BLOCK NOT FOUND at SEG= %x\r\n", block.seg);
}

// The caller has freed the top slot. Slots freed earlier are passed over too: with 1 and 3 in use
// and 2 free, freeing 3 lowers the top to 1.
void dropinusetop() {
  int top = self.inusetop - 1;
  while (self.slots[top].flags != slotinuse) --top;
  self.inusetop = top;
}

// Whether a released (already freed) slot keeps a cached copy: the slot below
// the cache must be free, and the gap must hold the copy, which for the
// in-use top block may overlap the block itself.
bool keepscopy(int index) {
  // The released slot is already marked free, so with a full table the top block's own slot can
  // take the copy.
  if (self.slots[self.cachebottom - 1].flags != slotfree) return false;
  if (index == self.inusetop) return true;
  const int32_t gap = int32_t{self.slots[self.cachebottom].segment} - static_cast<int32_t>(inuseend());
  return gap >= self.slots[index].size;
}

uint16_t cacheblock(int index) {
  // Copied out, because the cached slot written below can be this same one.
  const memoryslot released = self.slots[index];
  const uint16_t copyseg = static_cast<uint16_t>(self.slots[self.cachebottom].segment - released.size);
  // The copy lies higher and can overlap: 200h paragraphs at 8D00h below a cache at 9000h go to
  // 8E00h, so the copying runs from the end.
  copyparagraphsback(released.segment, copyseg, released.size);
  memoryslot& cached = self.slots[--self.cachebottom];
  std::memcpy(cached.name, released.name, namelength);
  cached.size = released.size;
  cached.segment = copyseg;
  cached.flags = slotcached;
  return copyseg;
}

// A name without an extension finds a block that has one: title matches title.dat but not title2.
bool namematches(const memoryslot& s, const char* name) {
  const size_t length = std::strlen(name);
  if (length >= namelength) return std::memcmp(s.name, name, namelength) == 0;
  if (std::memcmp(s.name, name, length) != 0) return false;
  return s.name[length] == '.' || s.name[length] == '\0';
}

int findcached(const char* name) {
  // Starts at the block cached last, so of two copies with one name the newest is found.
  for (int i = self.cachebottom; i < topsentinel && self.slots[i].flags == slotcached; ++i) {
    if (namematches(self.slots[i], name)) return i;
  }
  return -1;
}

// Moves the cached blocks up against the arena end, closing the gaps that
// given-up blocks left, keeping their order.
void compactcache() {
  // Works from the top down, so each block moves up into room already cleared. With the arena end
  // at A000h and the top copy gone, a block of 800h paragraphs moves to 9800h.
  int kept = topsentinel;
  for (int i = topsentinel - 1; i >= self.cachebottom; --i) {
    if (self.slots[i].flags != slotcached) continue;
    memoryslot block = self.slots[i];
    const uint16_t newseg = static_cast<uint16_t>(self.slots[kept].segment - block.size);
    copyparagraphsback(block.segment, newseg, block.size);
    // Freed before the block is written back, since both slots can be the same one.
    self.slots[i].flags = slotfree;
    block.segment = newseg;
    self.slots[--kept] = block;
  }
  self.cachebottom = kept;
}

pc::farptr dosallocate(uint16_t paragraphs, bool& ok) {
  pc::regs r;
  r.ah = 0x48;
  r.bx = paragraphs;
  pc::intr(0x21, r);
  ok = !r.carry;
  return pc::farptr(r.ax, 0);
}

// Resizes a DOS block; returns the size granted (0 when refused).
uint16_t dosresize(uint16_t segment, uint16_t paragraphs, uint16_t& largest) {
  pc::regs r;
  r.ah = 0x4A;
  r.es = segment;
  r.bx = paragraphs;
  pc::intr(0x21, r);
  largest = r.bx;
  return r.carry ? 0 : paragraphs;
}

void setsentinel(memoryslot& s, uint16_t segment, uint16_t flags) {
  s.size = 0;
  s.segment = segment;
  s.flags = flags;
}

void claimfromdos(uint16_t topsegment) {
  bool ok = false;
  // A small block shows where free memory starts and is then grown in place. From 2000h to A000h
  // it wants 8000h paragraphs; if DOS offers only 7F00h, the arena ends at 9F00h.
  const pc::farptr probe = dosallocate(probeparagraphs, ok);
  if (!ok) {  // no memory at all: an empty arena, every reservation fails
    self.start = self.claimedend = 0;
    return;
  }
  self.start = probe.seg;
  const uint16_t wanted = topsegment > self.start ? topsegment - self.start : 0;
  uint16_t largest = 0;
  uint16_t granted = dosresize(self.start, wanted, largest);
  if (granted == 0 && wanted != 0) {
    uint16_t ignored = 0;
    granted = dosresize(self.start, largest, ignored);
    if (granted == 0) granted = probeparagraphs;  // the probe block stays ours
  }
  granted = std::min<uint16_t>(granted, 0xFFFF - self.start);
  self.claimedend = static_cast<uint16_t>(self.start + granted);
}

}  // namespace

void initarena(uint16_t topsegment) {
  if (!self.claimed) {
    claimfromdos(topsegment);
    self.claimed = true;
  }
  // DOS is asked only once. A later call can move the end up to what was granted, and it forgets
  // blocks and cached copies but keeps the high-water mark.
  self.end = std::clamp(topsegment, self.start, self.claimedend);
  for (int i = firstblockslot; i <= lastblockslot; ++i) self.slots[i].flags = slotfree;
  setsentinel(self.slots[bottomsentinel], self.start, slotinuse);
  setsentinel(self.slots[topsentinel], self.end, slotcached);
  self.inusetop = bottomsentinel;
  self.cachebottom = topsentinel;
}

void initmemory() { initarena(conventionaltop); }

void initmemoryspare(uint16_t paragraphs) {
  initarena(conventionaltop);
  self.end = static_cast<uint16_t>(std::max<int>(self.start, self.end - paragraphs));
  // The sentinel has to follow, since overlapscache and compactcache take the arena end from it.
  self.slots[topsentinel].segment = self.end;
}

pc::farptr reservememory(const char* name, uint16_t paragraphs) {
  if (self.inusetop + 1 == self.cachebottom) {
    if (cacheempty()) {
      exitlist::fatalerror("reservememory - OUT OF MEMORY SLOTS RESERVING %s\r\n", name);
    }
    giveuplowestcached();
  }
  const uint32_t segment = inuseend();
  memoryslot& s = self.slots[++self.inusetop];
  setname(s, name);
  s.segment = static_cast<uint16_t>(segment);
  s.size = paragraphs;
  s.flags = slotinuse;
  const uint32_t end = segment + paragraphs;
  // Noted before the check, so the error message's HW includes the request that failed.
  notehighwater(end);
  while (overlapscache(end)) {
    if (cacheempty()) {
      exitlist::fatalerror("reservememory - OUT OF MEMORY RESERVING %s P=%x HW=%x\r\n", name,
                           paragraphs, self.highwater);
    }
    giveuplowestcached();
  }
  return pc::farptr(s.segment, 0);
}

// Adds a paragraph even to an exact multiple: 32 bytes take 3 paragraphs and 0 bytes take 1.
pc::farptr reservebytes(const char* name, uint32_t bytes) {
  // A request past 64K paragraphs asks for the most there is, so it fails
  // with the memory message instead of wrapping to a small block.
  const uint32_t paragraphs = bytes / 16 + 1;
  return reservememory(name, static_cast<uint16_t>(std::min<uint32_t>(paragraphs, 0xFFFF)));
}

pc::farptr releasememory(pc::farptr block) {
  const int index = findslot(block);
  self.slots[index].flags = slotfree;
  uint16_t copyseg = 0;
  if (keepscopy(index)) copyseg = cacheblock(index);
  if (index == self.inusetop) dropinusetop();
  return pc::farptr(copyseg, block.off);
}

void freememory(pc::farptr block) {
  const int index = findslot(block);
  self.slots[index].flags = slotfree;
  if (index == self.inusetop) dropinusetop();
}

pc::farptr recallmemory(const char* name) {
  const char* wanted = stripdirectory(name);
  const int match = findcached(wanted);
  if (match < 0) return pc::farptr();
  const memoryslot found = self.slots[match];
  self.slots[match].flags = slotfree;
  // The block moves down to the end of the in-use blocks, so it ends no higher than before and
  // needs no out-of-memory test.
  const uint16_t segment = static_cast<uint16_t>(inuseend());
  if (self.inusetop + 1 == self.cachebottom) giveuplowestcached();
  memoryslot& s = self.slots[++self.inusetop];
  s = found;
  s.segment = segment;
  s.flags = slotinuse;
  copyparagraphs(found.segment, segment, found.size);
  const uint32_t end = blockend(s);
  // The copying overwrote cached blocks that start below the new end. A block of 3800h paragraphs
  // recalled to 2000h ends at 5800h, so a copy at 5000h is lost.
  for (int i = self.cachebottom; i < topsentinel && self.slots[i].segment < end; ++i) {
    self.slots[i].flags = slotfree;
  }
  compactcache();
  return pc::farptr(segment, 0);
}

int16_t iscached(const char* name) { return findcached(stripdirectory(name)) >= 0 ? 1 : 0; }

uint16_t blocksize(pc::farptr block) { return self.slots[findslot(block)].size; }
uint32_t blockbytes(pc::farptr block) { return uint32_t{blocksize(block)} * 16; }

// Shrinking works for any block, but paragraphs given back below the top are not handed out while
// blocks above are in use.
void resizememory(pc::farptr block, uint16_t paragraphs) {
  const int index = findslot(block);
  memoryslot& s = self.slots[index];
  if (paragraphs <= s.size) {
    s.size = paragraphs;
    return;
  }
  if (index != self.inusetop) exitlist::fatalerror("resizememory - CANNOT EXPAND BLOCK NOT AT TOP\r\n");
  s.size = paragraphs;
  const uint32_t end = blockend(s);
  notehighwater(end);
  while (overlapscache(end)) {
    if (cacheempty()) {
      exitlist::fatalerror("resizememory - NO MEMORY LEFT TO EXPAND HW=%x\r\n", self.highwater);
    }
    giveuplowestcached();
  }
}

pc::farptr movememorydown(pc::farptr block) {
  const int index = findslot(block);
  if (self.slots[index - 1].flags == slotinuse) return block;
  // The slot below is not in use and so is not the bottom sentinel; index - 2 is therefore at
  // least 0.
  int below = index - 2;
  while (self.slots[below].flags != slotinuse) --below;
  const memoryslot moved = self.slots[index];
  const uint16_t segment = static_cast<uint16_t>(blockend(self.slots[below]));
  self.slots[index].flags = slotfree;
  memoryslot& s = self.slots[below + 1];
  s = moved;
  s.segment = segment;
  if (index == self.inusetop) self.inusetop = below + 1;
  copyparagraphs(moved.segment, segment, moved.size);
  return pc::farptr(segment, 0);
}

// Counts cached blocks as free, because a reservation may push them out.
uint16_t freeparagraphs() { return static_cast<uint16_t>(self.end - inuseend()); }
uint32_t largestfreebytes() { return uint32_t{freeparagraphs()} * 16; }

const char* stripdirectory(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == ':' || *p == '\\') name = p + 1;
  }
  return name;
}

uint32_t farptrtolinear(pc::farptr p) { return uint32_t{p.seg} * 16 + p.off; }
pc::farptr lineartofarptr(uint32_t address) {
  return pc::farptr(static_cast<uint16_t>(address / 16), static_cast<uint16_t>(address % 16));
}

void copyparagraphs(uint16_t sourcesegment, uint16_t destinationsegment, uint16_t paragraphs) {
  while (paragraphs > 0) {
    const uint16_t piece = std::min(paragraphs, copypiece);
    pc::copy(pc::farptr(destinationsegment, 0), pc::farptr(sourcesegment, 0), uint32_t{piece} * 16);
    sourcesegment = static_cast<uint16_t>(sourcesegment + piece);
    destinationsegment = static_cast<uint16_t>(destinationsegment + piece);
    paragraphs = static_cast<uint16_t>(paragraphs - piece);
  }
}

// Highest piece first, for a destination above the source: 9000 paragraphs go as 4096 from 4904,
// 4096 from 808 and the last 808 from 0, so no piece overwrites one still to be copied.
void copyparagraphsback(uint16_t sourcesegment, uint16_t destinationsegment, uint16_t paragraphs) {
  while (paragraphs > 0) {
    const uint16_t piece = std::min(paragraphs, copypiece);
    paragraphs = static_cast<uint16_t>(paragraphs - piece);
    pc::copy(pc::farptr(static_cast<uint16_t>(destinationsegment + paragraphs), 0),
             pc::farptr(static_cast<uint16_t>(sourcesegment + paragraphs), 0),
             uint32_t{piece} * 16);
  }
}

arenastate arena() {
  return arenastate{self.start, self.end, self.highwater, static_cast<int16_t>(self.inusetop),
                    static_cast<int16_t>(self.cachebottom)};
}

memoryslot slot(int index) { return self.slots[std::clamp(index, 0, slotcount - 1)]; }

}  // namespace engine::memory
