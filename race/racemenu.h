// The race menu of the replay panel: back to the results, start again,
// drive on from the shown frame (the recording is cut there), load or save
// a replay file, the view options, or leave the race.
#pragma once

#include <cstdint>

namespace race::racemenu {

// Entries of the menu box.
constexpr int16_t backtoreplay = 0, results = 1, restart = 2, driveon = 3, loadfile = 4, savefile = 5,
                  options = 6, quit = 7, entrycount = 8;

void racemenu();

// The replays folder the player works in (a folder string of 81 bytes that
// the file dialogs may change); without one the current directory, in a
// string of the menu's own.
void setreplaysfolder(char* folder);

}  // namespace race::racemenu
