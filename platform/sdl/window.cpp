#include "platform/machinestate.h"
namespace pc { std::unique_ptr<backend> makesdl(machine&) { return nullptr; } }
