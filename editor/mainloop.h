// The editor's endless loop: the pointer turned into map cells, grid
// vertices and panel controls, mouse buttons and keys dispatched to the
// editing operations, the drawing and the dialogs.
#pragma once

namespace quarvel::mainloop {

// One pass of the loop.
void pass();
[[noreturn]] void mainloop();

// The pointer's map cell and vertex for a window pixel (columns 0 and
// below lie in the panel).
struct pointer {
  int column, row;
  int vx, vy;
};
pointer locate(int x, int y);

}  // namespace quarvel::mainloop
