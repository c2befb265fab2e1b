// The 3D pipeline's polygon list: screen records in the "polyinfo" block,
// chained from far to near, and their drawing through the material tables.
// Only the pipeline uses it.
#pragma once

#include <cstdint>

#include "engine/fixmath.h"
#include "race/pipeline.h"

namespace race::polylist {

// A record as queued: depth, material, kind and its screen points (a
// sphere: its centre, with the radius in place of a second point).
struct record {
  int16_t depth;
  uint8_t material;
  uint8_t kind;
  int count;
  engine::fixmath::screenpoint points[pipeline::maxpoints];
  uint16_t radius;
};

void reserve();
void setmaterials(const uint16_t* colour, const uint16_t* second, const uint16_t* kind, const uint16_t* pattern);
void setsignal(uint8_t material);
uint8_t signal();

void empty();
bool isfull();
// Marks where the next object's entries begin.
void beginobject();
// Sorted: among this object's entries by depth, far first; else right after
// the entry inserted last. False when the list is full afterwards (the
// record is kept unless it would not fit the block).
bool insert(const record& r, bool sorted);
void draw();

pipeline::liststate state();
int records(pipeline::queuedrecord* out, int capacity);

}  // namespace race::polylist
