// The colour tables of the four adapter builds: logical colours, screen-element
// colours and the 3D material tables, as each build's program holds them.
#pragma once

#include <cstdint>

#include "drivers/mcga/driver.h"

namespace driver::colourdata {

struct buildcolours {
  uint16_t logicalcolours[logicalcolourcount];
  uint16_t colourcount;
  uint16_t elementcolours[elementcount];
  uint16_t materialcolour[materialcount];
  uint16_t materialsecond[materialcount];  // meaningful only where a material is dithered
  uint16_t materialkind[materialcount];
  uint16_t materialpattern[materialcount];
};

// The tables as stored; the Tandy build starts from the EGA values and
// rewrites its colour and second-colour tables at start-up.
extern const buildcolours mcga;
extern const buildcolours ega;
extern const buildcolours cga;
extern const buildcolours& tandy;

// The view of a build's tables that the shared code reads. The MCGA and CGA
// builds have no second-colour table and hand the colour table in its place.
colourtables view(const buildcolours& c, bool hassecondcolours);

}  // namespace driver::colourdata
