// vortag-drive: a race of the game folder driven without the front end's
// screens, in the SDL window with the keyboard, a joystick or the mouse, or
// headless by a script: the race, then its replay with the panel until the
// player leaves it (the race menu's "Leave the race" or "Back to the
// results"). At the end it prints how the race ended.
//
//   cd build/game && ../tools/vortag-drive --track CITY --opponent 2
//   VORTAG_BACKEND=headless VORTAG_SCRIPT=keys.txt ../tools/vortag-drive
#include <cstdio>
#include <string>

#include "drivers/ega/ega.h"
#include "drivers/mcga/mcga.h"
#include "engine/exitlist.h"
#include "platform/machine.h"
#include "tools/racestage.h"

namespace {

racestage::options chosen;

int drive(int argc, char** argv) {
  if (std::string problem = racestage::start(argc, argv, chosen); !problem.empty()) {
    engine::exitlist::runexitlist();
    std::fprintf(stderr, "vortag-drive: %s\n", problem.c_str());
    return 1;
  }
  racestage::drive();
  const std::string outcome = racestage::outcome();
  engine::exitlist::runexitlist();
  std::printf("%s\n", outcome.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::printf("%s\n", racestage::usage());
    return 0;
  }
  if (std::string problem = racestage::readoptions(argc, argv, chosen); !problem.empty()) {
    std::fprintf(stderr, "vortag-drive: %s\n%s\n", problem.c_str(), racestage::usage());
    return 2;
  }
  bool ega = false;
  for (int i = 1; i < argc; ++i) ega = ega || std::string(argv[i]) == "--ega";
  if (ega) ega::select();
  else mcga::select();
  return pc::run(argc, argv, drive);
}
