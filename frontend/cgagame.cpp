// The game built for the CGA adapter.
#include "drivers/cga/cga.h"
#include "frontend/main.h"

int main(int argc, char** argv) { return frontend::startup::run(argc, argv, cga::table); }
