/*
 * Holds the input that the back ends feed in and the editor polls out, and owns the back end
 * itself. A poll for a key or the mouse pumps the back end first; the pump calls the push and set
 * functions here, and the poll then reads the result. Shift is read without a pump, so it is as
 * fresh as the last one.
 */
#include "editor/gfx/input.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "editor/gfx/backend.h"

namespace quarvel::gfx {

namespace {

struct inputstate {
  std::deque<int> keys;
  mousestate mouse;
  bool shift = false;
  std::unique_ptr<backend> chosen;
};
inputstate state;

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

backend& currentbackend() {
  // The back end is made on first use; startlayer either installs one or throws, so the pointer is
  // set afterwards.
  if (!state.chosen) startlayer();
  return *state.chosen;
}

void usebackend(std::unique_ptr<backend> chosen) {
  // Keys and buttons left from the previous back end must not reach the new one.
  resetinput();
  state.chosen = std::move(chosen);
}

void startlayer() {
  if (environment("VORTAG_BACKEND") != "headless") {
    if (auto window = sdlbackend()) return usebackend(std::move(window));
    std::fprintf(stderr, "quarvel: no display, running headless\n");
  }
  std::string script;
  if (std::string file = environment("VORTAG_SCRIPT"); !file.empty()) {
    if (FILE* in = std::fopen(file.c_str(), "rb")) {
      char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) script.append(buffer, n);
      std::fclose(in);
    } else {
      std::fprintf(stderr, "quarvel: cannot read the script %s\n", file.c_str());
      terminate(3);
    }
  }
  std::string shots = environment("VORTAG_SHOTS");
  usebackend(headlessbackend(script, shots.empty() ? "." : shots));
}

int pollkey() {
  currentbackend().pump();
  if (state.keys.empty()) return nokey;
  int key = state.keys.front();
  state.keys.pop_front();
  return key;
}

mousestate pollmouse() {
  currentbackend().pump();
  return state.mouse;
}

bool shiftheld() { return state.shift; }
double seconds() { return currentbackend().now(); }
void pause(double seconds) { currentbackend().sleep(seconds); }

// With 64 keys waiting the newest is dropped and the older ones keep their order.
void pushkey(int key) {
  // A key nobody reads for a long time must not pile up without bound.
  if (state.keys.size() < 64) state.keys.push_back(key);
}
void setmouseposition(int x, int y) { state.mouse.x = x, state.mouse.y = y; }
void setmousebuttons(int buttons) { state.mouse.buttons = buttons; }
// A poll does not clear the counter, so a turn shows as the difference between two polls.
void turnwheel(int steps) { state.mouse.wheel += steps; }
void setshift(bool held) { state.shift = held; }

void resetinput() {
  state.keys.clear();
  state.mouse = mousestate{};
  state.shift = false;
}

}  // namespace quarvel::gfx
