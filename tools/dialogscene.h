// The stage for the game's dialog boxes: the machine layer started as the
// game starts it, a sample screen behind the boxes, and every box by name,
// so that each can be opened, driven and looked at before the screens that
// use it exist.
#pragma once

#include <string>
#include <vector>

namespace dialogscene {

// Keyboard and hot keys, memory, the MCGA screen, the timer, the mouse, the
// sound driver, the disk-error box as DOS's critical-error routine, the
// pointer, the main resource and the dialog font; run in the game folder.
void start();
// A sky, hills and a road under the game's name.
void drawbackdrop();

struct dialog {
  std::string name;
  std::string what;
};
// Every box that open() knows, in the order "all" opens them.
std::vector<dialog> dialogs();
// Opens the named box (or every box for "all") and returns what it returned.
// False for an unknown name.
bool open(const std::string& name, int& result);

}  // namespace dialogscene
