// What a back end of the 2D layer provides: a window to show the picture in,
// the host's input fed into the layer's input state, and a clock.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "editor/gfx/screen.h"

namespace quarvel::gfx {

class backend {
 public:
  virtual ~backend() = default;
  virtual void open() = 0;
  virtual void setcaption(const std::string& caption) = 0;
  virtual void present(std::span<const colour> pixels) = 0;
  // Moves pending host input into the input state (input.h).
  virtual void pump() = 0;
  virtual double now() = 0;  // seconds
  virtual void sleep(double seconds) = 0;
};

backend& currentbackend();
void usebackend(std::unique_ptr<backend> chosen);

// The back ends. The headless one runs on virtual time from a script (see
// headless.cpp) and dumps the picture as PNG files into `shots`.
std::unique_ptr<backend> headlessbackend(const std::string& script, const std::string& shots);
// Null when the SDL back end is not built or no display can be opened.
std::unique_ptr<backend> sdlbackend();

// Ends the program with an exit code: thrown to the program's entry, which
// returns it, so every way out unwinds.
struct programend {
  int code;
};
[[noreturn]] inline void terminate(int code) { throw programend{code}; }

}  // namespace quarvel::gfx
