// The game built for the Tandy adapter.
#include "drivers/tandy/tandy.h"
#include "frontend/main.h"

int main(int argc, char** argv) { return frontend::startup::run(argc, argv, tandy::table); }
