/*
 * Keeps the frame's primitives as packed records in one memory block and draws them in the order
 * of a linked list. insert appends the bytes in order of arrival, but links each record by depth
 * or directly after the previous one, so the list alone decides what is drawn first. reserve must
 * come before any insert, and setmaterials before draw; beginobject marks where each object's own
 * part of the list starts. draw empties the list when it is done.
 */
#include "race/polylist.h"

#include <algorithm>
#include <cstring>

#include "engine/display.h"
#include "engine/memory.h"
#include "engine/polygon.h"
#include "engine/primitives.h"
#include "platform/modulestate.h"

using engine::display::driverentries;

namespace race::polylist {
namespace {

using pipeline::maxentries;

// The list's head is an extra slot in next, past the real entries. It has no record and no offset
// in at, so depthat must not be called with it.
constexpr int16_t head = maxentries;
constexpr int16_t endoflist = -1;
constexpr uint32_t recordhead = 6;  // depth, material, point count, kind, spare

struct polyliststate {
  pc::farptr block;
  const uint16_t* colour = nullptr;
  const uint16_t* second = nullptr;
  const uint16_t* kind = nullptr;
  const uint16_t* pattern = nullptr;
  uint8_t signal = pipeline::signalmaterial;
  uint16_t at[maxentries] = {};  // each record's offset in the block
  int16_t next[maxentries + 1] = {};
  int used = 0;
  uint32_t bytes = 0;
  bool full = false;
  int16_t tail = head;
  int16_t cursor = head;
  int16_t objectstart = head;
};
pc::modulestate<polyliststate> self;

uint8_t* blockbytes() { return pc::at(self.block, pipeline::polyblockbytes); }

int16_t depthat(const uint8_t* base, int16_t entry) {
  int16_t d;
  std::memcpy(&d, base + self.at[entry], sizeof d);
  return d;
}

// A record takes 6 bytes plus 4 for each point, so a triangle takes 18. A sphere is written as two
// points, the second holding the radius as its x; its count must be 2 for the size reckoned in
// insert to cover it.
void store(uint8_t* to, const record& r) {
  std::memcpy(to, &r.depth, 2);
  to[2] = r.material;
  to[3] = static_cast<uint8_t>(r.count);
  to[4] = r.kind;
  to[5] = 0;
  int16_t* xy = reinterpret_cast<int16_t*>(to + recordhead);
  if (r.kind == pipeline::spherekind) {
    const int16_t sphere[4] = {r.points[0].x, r.points[0].y, static_cast<int16_t>(r.radius), 0};
    std::memcpy(xy, sphere, sizeof sphere);
    return;
  }
  std::memcpy(xy, r.points, 4 * static_cast<size_t>(r.count));
}

// The clamp is for wheels, which also use the two materials after their own and could run past the
// table's end.
uint16_t materialword(const uint16_t* table, int material) { return table[std::min(material, driver::materialcount - 1)]; }

void drawpolygon(uint8_t m, int count, const engine::polygon::point* p) {
  const uint16_t c = self.colour[m];
  switch (self.kind[m]) {
    case driver::materialsolid:
      engine::polygon::solidpolygon(c, static_cast<int16_t>(count), p);
      break;
    case driver::materialstippled:
      if (self.pattern[m] != 0) engine::polygon::stipplepolygon(self.pattern[m], c, static_cast<int16_t>(count), p);
      break;
    case driver::materialdithered:
      engine::polygon::ditherpolygon(self.pattern[m], self.second[m], c, static_cast<int16_t>(count), p);
      break;
    default:
      break;
  }
}

void drawrecord(const uint8_t* r) {
  // The tables hold materials 0..128; a shape's byte can say more.
  const uint8_t m = std::min<uint8_t>(r[2], driver::materialcount - 1), kind = r[4];
  const uint8_t points = std::min<uint8_t>(r[3], pipeline::maxpoints);
  engine::polygon::point p[pipeline::maxpoints];
  std::memcpy(p, r + recordhead, 4 * std::min<size_t>(points, pipeline::maxpoints));
  const uint16_t c = self.colour[m];
  switch (kind) {
    case pipeline::polygonkind:
      drawpolygon(m, points, p);
      break;
    case pipeline::linekind:
      engine::polygon::drawline(p[0].x, p[0].y, p[1].x, p[1].y, c);
      break;
    case pipeline::spherekind:
      driverentries().drawdisc(p[0].x, p[0].y, static_cast<uint16_t>(p[1].x), c);
      break;
    case pipeline::wheelkind: {
      engine::primitives::screenwheel w{{p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y}, p[3].x, p[3].y};
      engine::primitives::drawwheel(&w, pipeline::wheelinnerscale, c, materialword(self.colour, m + 1),
                                    materialword(self.colour, m + 2));
      break;
    }
    case pipeline::pointkind:
      driverentries().plotpixel(p[0].x, p[0].y, c);
      break;
    default:
      break;
  }
}

}  // namespace

void reserve() {
  self.block = engine::memory::reservebytes("polyinfo", pipeline::polyblockbytes);
  empty();
}

// Only the pointers are kept, so the tables must stay in place for as long as records are drawn.
void setmaterials(const uint16_t* colour, const uint16_t* second, const uint16_t* kind, const uint16_t* pattern) {
  self.colour = colour, self.second = second, self.kind = kind, self.pattern = pattern;
}

void setsignal(uint8_t material) { self.signal = material; }
uint8_t signal() { return self.signal; }

void empty() {
  self.used = 0;
  self.bytes = 0;
  self.full = false;
  self.next[head] = endoflist;
  self.tail = self.cursor = self.objectstart = head;
}

bool isfull() { return self.full; }

// Later sorted records are placed only behind this point, so objects keep the order in which they
// were added.
void beginobject() { self.cursor = self.objectstart = self.tail; }

// Returns false when the list is full, which includes the case where this record was stored and
// used up the last room; false alone does not mean that it was dropped.
bool insert(const record& r, bool sorted) {
  const uint32_t size = recordhead + 4u * static_cast<uint32_t>(r.count);
  if (self.full) return false;
  // A near-plane cut can give a ten-corner polygon an eleventh point; such a
  // record may not fit what the block has left.
  if (self.bytes + size > pipeline::polyblockbytes) {
    // With 10354 bytes used, ten corners (46 bytes) just fit in 10400, but eleven (50 bytes) do
    // not.
    self.full = true;
    return false;
  }
  uint8_t* base = blockbytes();
  const int16_t entry = static_cast<int16_t>(self.used);
  self.at[entry] = static_cast<uint16_t>(self.bytes);
  store(base + self.bytes, r);
  int16_t after = self.cursor;
  if (sorted) {
    // The farthest comes first, and equal depths keep their order of arrival: with 900, 500, 500
    // queued, a new 500 goes last and a 700 goes after the 900.
    after = self.objectstart;
    while (self.next[after] != endoflist && depthat(base, self.next[after]) >= r.depth) after = self.next[after];
  }
  self.next[entry] = self.next[after];
  self.next[after] = entry;
  self.cursor = entry;
  // Keeping the tail here lets beginobject find the end without walking the list.
  if (self.next[entry] == endoflist) self.tail = entry;
  ++self.used;
  self.bytes += size;
  self.full = self.used >= maxentries || self.bytes > pipeline::fullbytes;
  return !self.full;
}

void draw() {
  const uint8_t* base = blockbytes();
  for (int16_t e = self.next[head]; e != endoflist; e = self.next[e]) drawrecord(base + self.at[e]);
  empty();
}

pipeline::liststate state() { return {self.used, self.bytes, self.full}; }

// Has to be called before draw, which leaves the list empty. Unused coordinates are set to zero.
int records(pipeline::queuedrecord* out, int capacity) {
  const uint8_t* base = blockbytes();
  int n = 0;
  for (int16_t e = self.next[head]; e != endoflist && n < capacity; e = self.next[e], ++n) {
    const uint8_t* r = base + self.at[e];
    pipeline::queuedrecord& q = out[n];
    std::memcpy(&q.depth, r, 2);
    q.material = r[2], q.points = r[3], q.kind = r[4];
    std::memset(q.coordinates, 0, sizeof q.coordinates);
    std::memcpy(q.coordinates, r + recordhead, 4 * std::min<size_t>(q.points, pipeline::maxpoints));
  }
  return n;
}

}  // namespace race::polylist
