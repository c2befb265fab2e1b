/*
 * Loads each car's simulation record and name from its resource and sets up a car's state at the
 * start. setdragtables has to come first, because loadcarsim fills the memory it names. initcar
 * then takes idle speed, first gear and knob position from a loaded record.
 */
#include "race/cardata.h"

#include <cstring>

#include "engine/resources.h"
#include "platform/modulestate.h"

namespace race {
namespace {

struct carsstate {
  cardata cars[2];
  pc::farptr dragtables[2];
  char playername[carnamebytes];
  char opponentname[carnamebytes];
};
pc::modulestate<carsstate> self;

void copyname(pc::farptr resource, const char* key, char* buffer) {
  // Cutting to one byte less than the buffer leaves a zero from the fill as terminator.
  std::string name = pc::peekstring(engine::resources::locateshape(resource, key), carnamebytes - 1);
  std::memset(buffer, 0, carnamebytes);
  std::memcpy(buffer, name.data(), name.size());
}

}  // namespace

cardata& car(int which) { return self.cars[which]; }

void setdragtables(pc::farptr player, pc::farptr opponent) {
  self.dragtables[playercar] = player;
  self.dragtables[opponentcar] = opponent;
}

void loadcarsim(pc::farptr carresource, int which) {
  cardata& d = self.cars[which];
  pc::read(engine::resources::locateshape(carresource, "simd"), &d, sizeof d);
  pc::farptr table = self.dragtables[which];
  int32_t coefficient = static_cast<int16_t>(d.dragcoefficient);
  for (int32_t i = 0; i < dragtableentries; ++i) {
    // Drag grows with the square of the index: coefficient 100 at entry 64 gives 409600 >> 9 =
    // 800.
    pc::poke16(table + 2 * i, static_cast<uint16_t>((coefficient * i * i) >> 9));
  }
  // Set after the read, which overwrites the whole record, this pointer included.
  d.dragtable = table;
  if (which == playercar) copyname(carresource, "gnam", self.playername);
  else copyname(carresource, "gsna", self.opponentname);
}

const char* playercarname() { return self.playername; }
const char* opponentshortname() { return self.opponentname; }

void initcar(carstate& c, const cardata& d, uint8_t automatic, int32_t x, int32_t y, int32_t z, int16_t yaw) {
  c = carstate{};
  // The car starts 512 / 64 = 8 world units above the given point, while the previous position
  // stays on it.
  c.x = x, c.y = y + 512, c.z = z;
  c.previousx = x, c.previousy = y, c.previousz = z;
  c.yaw = yaw;
  c.enginespeed = c.previousenginespeed = c.idlereference = d.idlespeed;
  c.gear = 1;
  c.engagedratio = d.ratio[1];
  c.torquemultiplier = static_cast<uint16_t>(d.ratio[1] >> 8);
  c.knobx = c.knobtargetx = d.knob[1][0];
  c.knoby = c.knobtargety = d.knob[1][1];
  c.gripavailable = 1000;
  c.frontcontact = 2, c.rearcontact = 2, c.contact = 4;
  vector3 at{static_cast<int16_t>(x >> 6), static_cast<int16_t>(y >> 6), static_cast<int16_t>(z >> 6)};
  for (int i = 0; i < 4; ++i) {
    c.wheelsurface[i] = 1;
    c.wheelpoints[i] = at;
    c.roofpoints[i] = at;
  }
  c.automatic = automatic;
  c.flags = 1;
}

}  // namespace race
