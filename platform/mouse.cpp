// The mouse driver (interrupt 33h): position in driver coordinates inside the
// ranges the program sets, and the buttons.
#include <algorithm>

#include "platform/input.h"
#include "platform/machinestate.h"

namespace pc {
namespace {

void clamp(mousestate& mouse) {
  mouse.x = std::clamp<int32_t>(mouse.x, mouse.minx, std::max(mouse.minx, mouse.maxx));
  mouse.y = std::clamp<int32_t>(mouse.y, mouse.miny, std::max(mouse.miny, mouse.maxy));
}

void setrange(int16_t& low, int16_t& high, uint16_t a, uint16_t b) {
  low = std::min(static_cast<int16_t>(a), static_cast<int16_t>(b));
  high = std::max(static_cast<int16_t>(a), static_cast<int16_t>(b));
}

}  // namespace

void setmouseposition(int x, int y) {
  mousestate& mouse = current().mouse;
  mouse.x = x;
  mouse.y = y;
  clamp(mouse);
}

void setmousebuttons(uint8_t buttons) { current().mouse.buttons = buttons & 3; }

void biosmouse(regs& r) {
  mousestate& mouse = current().mouse;
  switch (r.ax) {
    case 0x00:  // reset: centre, full ranges, default ratio
      mouse = mousestate{.x = 320, .y = 100, .buttons = mouse.buttons, .present = mouse.present};
      r.ax = mouse.present ? 0xFFFF : 0;
      r.bx = 2;
      break;
    case 0x03:
      r.bx = mouse.buttons;
      r.cx = static_cast<uint16_t>(mouse.x);
      r.dx = static_cast<uint16_t>(mouse.y);
      break;
    case 0x04:
      mouse.x = static_cast<int16_t>(r.cx);
      mouse.y = static_cast<int16_t>(r.dx);
      clamp(mouse);
      break;
    case 0x07:
      setrange(mouse.minx, mouse.maxx, r.cx, r.dx);
      clamp(mouse);
      break;
    case 0x08:
      setrange(mouse.miny, mouse.maxy, r.cx, r.dx);
      clamp(mouse);
      break;
    case 0x0F:
      mouse.mickeyx = static_cast<int16_t>(std::max<uint16_t>(r.cx, 1));
      mouse.mickeyy = static_cast<int16_t>(std::max<uint16_t>(r.dx, 1));
      break;
    default:  // show, hide and the rest: nothing to do, the program draws its own pointer
      break;
  }
}

}  // namespace pc
