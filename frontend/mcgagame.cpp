// The game built for the MCGA adapter.
#include "drivers/mcga/mcga.h"
#include "frontend/main.h"

int main(int argc, char** argv) { return frontend::startup::run(argc, argv, mcga::table); }
