// The game built for the EGA adapter.
#include "drivers/ega/ega.h"
#include "frontend/main.h"

int main(int argc, char** argv) { return frontend::startup::run(argc, argv, ega::table); }
