// Directions and buttons in one form from the held keys or an analog joystick
// (calibrating itself while it is read), the mouse driver calls, and the
// NumLock switches.
#pragma once

#include <cstdint>

#include "engine/keyboard.h"

namespace engine::input {

// Bits of directionflags.
constexpr uint8_t dirup = 0x01;
constexpr uint8_t dirdown = 0x02;
constexpr uint8_t dirright = 0x04;
constexpr uint8_t dirleft = 0x08;
constexpr uint8_t button1 = 0x10;
constexpr uint8_t button2 = 0x20;

// The flags of every direction key held, else the joystick.
uint8_t readdirection();
// The flags of the direction keys held, without the joystick.
uint8_t readdirectionkeys();
// Space, Enter and (when enabled) the joystick's buttons.
uint8_t readbuttons();
// 0 while the joystick is off; else one timed read of the game port.
uint8_t readjoystick();
// Switches the joystick on and restarts the calibration of both axes.
void enablejoystick();
// Bit 0 enables the joystick; the option dialogs set it.
uint8_t joystickenabled();
void setjoystickenabled(uint8_t enabled);
// Whether the race steers with the mouse (the option dialogs set it).
uint8_t mousecontrol();
void setmousecontrol(uint8_t on);
// 0 none, 1 to 8 clockwise from up; opposite directions cancel.
uint8_t directioncode(uint8_t directionflags);
// A waiting key (getkey), else the joystick as a key: a button is Enter (13),
// a direction the keypad key of that direction. A stick value counts once it
// has been read the same four times in a row, and is given once.
keyboard::keycode keyorjoystick();
// The axes of the last readjoystick, scaled to about -31..+33.
int16_t joystickx();
int16_t joysticky();

// Resets the pointing device and the mouse driver for a width by height
// screen; returns the driver's status (0: no driver).
uint16_t initmouse(int16_t width, int16_t height);
void setmouserange(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax);
void setmouseposition(int16_t x, int16_t y);
// Buttons: bit 0 left, bit 1 right.
void readmouse(uint16_t& buttons, int16_t& x, int16_t& y);

// Set or clear NumLock in the BIOS keyboard flags; return peekkey().
keyboard::keycode numlockon();
keyboard::keycode numlockoff();

}  // namespace engine::input
