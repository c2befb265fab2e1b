// Stands in for the SDL back end in builds without SDL: there is no window.
#include "editor/gfx/backend.h"

namespace quarvel::gfx {

std::unique_ptr<backend> sdlbackend() { return nullptr; }

}  // namespace quarvel::gfx
