// Input into the current machine, as a host (window or script) or a test
// feeds it: keys, the mouse and the joystick.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

// A key is its set-1 make code; keys the keyboard sends with an E0h prefix
// (arrows, the grey block, right Ctrl and Alt, keypad Enter and /) add this.
constexpr uint16_t extendedkey = 0x100;

// "Esc", "Enter", "Space", "Left", "F1", "a", "1", ... (case-insensitive); 0 if unknown.
uint16_t keynamed(std::string_view name);

// Make and break codes go out on port 60h with IRQ1; a held key repeats
// after a delay, as the keyboard's typematic logic does.
void presskey(uint16_t key);
void releasekey(uint16_t key);
// Each character pressed and released, with Shift where the US layout needs it.
void typetext(std::string_view text);

// The mouse: position in the driver's coordinates (clamped to its ranges)
// and buttons (bit 0 left, bit 1 right).
void setmouseposition(int x, int y);
void setmousebuttons(uint8_t buttons);

// The game port: an axis stays high for this many polls of port 201h after
// a write to it; buttons bit 0 to 3, set = pressed.
void setjoystickaxis(int axis, uint16_t polls);
void setjoystickbuttons(uint8_t buttons);

}  // namespace pc
