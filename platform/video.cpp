#include "platform/machinestate.h"
namespace pc {
void bootvideo(machine&) {}
uint8_t videoin(machine&, uint16_t) { return 0xFF; }
void videoout(machine&, uint16_t, uint8_t) {}
}  // namespace pc
