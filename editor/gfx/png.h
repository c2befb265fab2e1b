// Pictures saved as PNG files (the headless back end's screen dumps).
#pragma once

#include <span>
#include <string>

#include "editor/gfx/screen.h"

namespace quarvel::gfx {

// Writes the opaque RGB picture; false when the file cannot be written.
bool savepng(const std::string& path, std::span<const colour> pixels, int width, int height);

}  // namespace quarvel::gfx
