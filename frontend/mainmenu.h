// The main menu, one picture with five places to click: drive, the car, the
// opponent, the track menu and the options; and the options menu: the input
// device, music, sound, loading a replay, the performance settings and
// leaving the game.
#pragma once

#include <array>
#include <cstdint>

#include "engine/menuinput.h"

namespace frontend::mainmenu {

// mainmenu's results, in the order of its hot areas; Esc gives -1.
enum choice : int16_t { back = -1, drive = 0, car = 1, opponent = 2, track = 3, options = 4 };

constexpr int areacount = 5;
extern const std::array<engine::menuinput::area, areacount> areas;
// Where Left and Right lead from each area.
extern const std::array<int16_t, areacount> leftof, rightof;

// Left alone for 6000 ticks the menu sets the demo flag and drives; with
// the flag already set (the track menu was left alone) it drives at once.
int16_t mainmenu();
// True when a replay was loaded, which the caller then plays.
bool optionsmenu();

}  // namespace frontend::mainmenu
