// The game built for the EGA adapter.
#include "drivers/ega/ega.h"
#include "frontend/main.h"
#include "platform/machine.h"

int main(int argc, char** argv) {
  ega::select();
  return pc::run(argc, argv, frontend::startup::main);
}
