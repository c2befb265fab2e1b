#include "platform/machinestate.h"
namespace pc {
void bootdos(machine&) {}
}  // namespace pc
