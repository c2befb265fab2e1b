// The results screen after a race: the times and figures of the race, the
// computer opponent's picture and remarks, the track's best times with the
// entry of a new one, and the way on: the replay, driving again or the main
// menu.
#pragma once

#include <cstdint>

namespace frontend::results {

enum next : int16_t { viewreplay = 0, driveagain = 1, mainmenu = 2 };

int16_t raceresults();

}  // namespace frontend::results
