// The game port at 201h: a write fires the four one-shots; each axis bit
// stays high for as many polls as the stick's position gives, the buttons
// read low while pressed. Timing by polls keeps reads deterministic.
#include "platform/input.h"
#include "platform/machinestate.h"

namespace pc {

void setjoystickaxis(int axis, uint16_t polls) {
  joystickstate& stick = current().joystick;
  if (axis >= 0 && axis < 4) stick.axes[static_cast<size_t>(axis)] = polls;
  stick.connected = true;
}

void setjoystickbuttons(uint8_t buttons) {
  joystickstate& stick = current().joystick;
  stick.buttons = buttons & 0x0F;
  stick.connected = true;
}

void gameportout(machine& m) { m.joystick.pollssincewrite = 0; }

uint8_t gameportin(machine& m) {
  joystickstate& stick = m.joystick;
  if (!stick.connected) return 0xFF;
  uint8_t value = static_cast<uint8_t>(0xF0 & ~(stick.buttons << 4));
  for (size_t axis = 0; axis < 4; ++axis)
    if (stick.pollssincewrite < stick.axes[axis]) value |= static_cast<uint8_t>(1u << axis);
  if (stick.pollssincewrite < 0xFFFFFFFFu) ++stick.pollssincewrite;
  return value;
}

}  // namespace pc
