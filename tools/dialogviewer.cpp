// vortag-dialogs: opens one of the game's dialog boxes over a sample screen,
// to be driven with the keyboard, the mouse and the joystick, or headless by
// a script whose "shot" lines dump the screen as PNG.
//
//   cd build/game && vortag-dialogs quit
//   VORTAG_BACKEND=headless VORTAG_SCRIPT=keys.txt vortag-dialogs all
#include <cstdio>
#include <string>

#include "drivers/mcga/mcga.h"
#include "engine/exitlist.h"
#include "platform/machine.h"
#include "tools/dialogscene.h"

namespace {

void usage() {
  std::puts("usage: vortag-dialogs NAME   (run in the game folder)");
  for (const dialogscene::dialog& d : dialogscene::dialogs()) std::printf("  %-13s %s\n", d.name.c_str(), d.what.c_str());
}

int viewer(int argc, char** argv) {
  if (argc != 2) {
    usage();
    return 2;
  }
  dialogscene::start();
  dialogscene::drawbackdrop();
  int result = 0;
  const bool known = dialogscene::open(argv[1], result);
  engine::exitlist::runexitlist();
  if (!known) {
    usage();
    return 2;
  }
  std::printf("%s: %d\n", argv[1], result);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  mcga::select();
  return pc::run(argc, argv, viewer);
}
