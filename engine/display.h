// Display-mode support around the display driver: the video mode DOS had and
// its restore, the Hercules modes of the /h switch, the colour text mode,
// retrace waits, the draw state, the release of windows newest first, and
// text measuring in the current font.
#pragma once

#include <cstdint>

#include "drivers/mcga/driver.h"

namespace engine::display {

// The display driver's entries: how the layers above the engine draw.
const driver::entries& driverentries();

// Remembers the mode and equipment byte DOS had (once) and lists the restore
// in the exit list.
void savevideomode();
void restorevideomode();
void herculesgraphics();
void restoretextmode();
void colourtextmode();

void waitretrace();     // returns at the start of a vertical retrace
uint16_t retracebit();  // 0 or 8

// The driver's current window, saved and put back around a change of target.
using drawstate = driver::window;
void getdrawstate(drawstate* state);
void setdrawstate(const drawstate* state);

// The memory block of a window: its shape header and raster, drawable as a
// shape whose stored position is where it was grabbed (or 0, 0).
driver::farptr windowblock(driver::farptr window);

// Gives back the newest window's row-table space and frees its block; any
// other window ends the program with "Window Released Out of Order\r\n".
void releasewindow(driver::farptr window);

// Width in pixels of the text in the current font; textwidthn stops after the
// n-th character that has a glyph.
uint16_t textwidth(const char* text);
uint16_t textwidthn(const char* text, uint16_t n);

}  // namespace engine::display
