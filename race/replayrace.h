// A recorded race played back without a screen: a replay of the game folder
// with the track's path and what the race's own loading gives the
// simulation (the cars' data, the opponent's route, the ground surfaces),
// simulated tick by tick to its recorded length. The race harness and the
// data generator play replays this way.
#pragma once

#include <string>

namespace race::replayrace {

// For a race played on its own: starts the memory manager and reserves the
// trakdata block and the snapshot block.
void reserveblocks();

// Reads folder\name.rpl (no folder: the current directory) and what its race
// needs, and resets the race as a replay: "" or what went wrong.
std::string prepare(const char* folder, const char* name);

// Simulates the next recorded tick: false when the replay is over.
bool playtick();

}  // namespace race::replayrace
