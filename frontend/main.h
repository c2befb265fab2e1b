// The game program: main runs the start-up, builds the shared tables,
// reserves the trakdata block and runs the outer loop of the game: the
// title, the main menu, the selection screens and the road of a race, until
// the player leaves through the quit question.
#pragma once

#include "drivers/mcga/driver.h"
#include "frontend/startup.h"

namespace frontend::startup {

// Start-up and what main prepares before the title: the divide-error trap,
// the grid tables, the main resource and the fonts, the 3D pipeline, the
// trakdata block and the first game setup.
void startgame(int argc, char** argv);
// The game: startgame, the outer loop and the normal end; returns the exit
// code.
int main(int argc, char** argv);
// The entry of a game build: the game drawn through that build's driver, on
// the machine the environment chooses; returns the exit code.
int run(int argc, char** argv, const driver::entries& display);

}  // namespace frontend::startup
