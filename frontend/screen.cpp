/*
 * Wraps the display driver, dialogs and texts for the front end: it opens and closes the picture
 * window that the toolkit also keeps hold of, and turns colours, shape headers and resource texts
 * into plain values.
 */
#include "frontend/screen.h"

#include <cstring>

#include "engine/dialogs.h"
#include "engine/display.h"
#include "engine/texts.h"
#include "engine/toolkit.h"

using engine::display::driverentries;

namespace frontend::screen {
namespace {

constexpr uint16_t allplanes = 15;

}  // namespace


pc::farptr openpicturewindow() {
  const pc::farptr window = driverentries().windowdef(320, 200, allplanes);
  engine::toolkit::setpicturewindow(window);
  return window;
}

void closepicturewindow(pc::farptr window) {
  if (window.isnull()) return;
  // Only the window being released is forgotten; if another has become the picture window since,
  // it stays set.
  if (engine::toolkit::picturewindow() == window) engine::toolkit::setpicturewindow({});
  engine::display::releasewindow(window);
}

// Colours count from 1 and the table from 0: colour 15 reads entry 14, and 0 is not allowed.
uint16_t logical(int colour) { return driverentries().colours.logicalcolours[colour - 1]; }
uint16_t element(int index) { return engine::dialogs::elementcolour(index); }

driver::shape header(pc::farptr shape) {
  driver::shape h{};
  pc::read(shape, &h, sizeof h);
  return h;
}

int16_t pixelwidth(pc::farptr shape) {
  // A shape's width is held in bytes: 10 at 4 pixels a byte is 40 pixels.
  return static_cast<int16_t>(header(shape).width * driverentries().startup.pixelsperbyte);
}

std::string text(pc::farptr resource, const char* key) {
  char buffer[256];
  const bool item = std::strlen(key) == 4;
  engine::texts::copytext(buffer, sizeof buffer,
                          item ? engine::texts::locateitem(resource, key) : engine::texts::locatetext(resource, key));
  return buffer;
}

}  // namespace frontend::screen
