// The game built for the MCGA adapter.
#include "drivers/mcga/mcga.h"
#include "frontend/main.h"
#include "platform/machine.h"

int main(int argc, char** argv) {
  mcga::select();
  return pc::run(argc, argv, frontend::startup::main);
}
