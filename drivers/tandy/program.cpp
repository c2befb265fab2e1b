// The game built for the Tandy adapter.
#include "drivers/tandy/tandy.h"
#include "frontend/main.h"
#include "platform/machine.h"

int main(int argc, char** argv) {
  tandy::select();
  return pc::run(argc, argv, frontend::startup::main);
}
