// The stage for driving a race without the front end's screens: the
// machine started as the game starts it, a game setup and a track (or a
// replay) of the game folder, and the road of a race without its results:
// the race, then its replay until the player leaves. The drive tool and the
// race loop's tests share it.
#pragma once

#include <cstdint>
#include <string>

namespace racestage {

struct options {
  std::string track = "DEFAULT";
  std::string car = "COUN";
  uint8_t opponent = 0;  // 1..6 a computer driver
  std::string opponentcar = "BULL";
  bool manual = false;   // the player's gearbox
  uint8_t rate = 20;     // ticks a second
  uint8_t detail = 0;    // 0 finest .. 4 coarsest
  bool partial = false;  // copy only the changed rectangles to the screen
  std::string replay;    // a replay of the game folder instead of a new race
  bool demo = false;     // the demo, from "default.rpl"
};

// Reads the command line ("--track NAME" and the others of the drive
// tool's usage); "" or what is wrong with it.
std::string readoptions(int argc, char** argv, options& o);
const char* usage();

// Start-up as the game does it (keyboard, memory, screen, timer, mouse,
// sound, pointer, the tables, the main resource, the 3D pipeline, trakdata),
// then the setup, the track or replay and the snapshot block: "" or what
// went wrong. Run in the game folder.
std::string start(int argc, char** argv, const options& o);

// The road of a race: runrace, and after a race its replay, until the
// player leaves it. Returns the racemode of the last run.
uint8_t drive();

// One line on how the last race ended: the player's event and race time.
std::string outcome();

}  // namespace racestage
