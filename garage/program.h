// How Boxyard ends: a command or a fatal start-up problem throws programend,
// which main catches, so every exit path unwinds and restores the terminal.
#pragma once

namespace garage {

struct programend {
  int code;
};

[[noreturn]] inline void endprogram(int code) { throw programend{code}; }

}  // namespace garage
