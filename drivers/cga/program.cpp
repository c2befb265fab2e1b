// The game built for the CGA adapter.
#include "drivers/cga/cga.h"
#include "frontend/main.h"
#include "platform/machine.h"

int main(int argc, char** argv) {
  cga::select();
  return pc::run(argc, argv, frontend::startup::main);
}
