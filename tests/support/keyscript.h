// Scripted input for headless runs: lines at absolute times, keys pressed
// and released, and the demo replay's inputs as held keys, which drive one
// lap of DEFAULT to the finish.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "race/replayfile.h"
#include "tests/support/samplegame.h"

namespace testsupport {

// The keys that hold each input bit.
inline std::vector<std::string> keysof(uint8_t b) {
  static const char* const names[] = {"Up", "Down", "Right", "Left", "a", "z"};
  std::vector<std::string> keys;
  for (int i = 0; i < 6; ++i)
    if (b & (1 << i)) keys.push_back(names[i]);
  return keys;
}

// A headless script built from lines at absolute times (hundredths of a
// second), written out in time order.
class keyscript {
 public:
  // "key K" becomes a press and a release 5 hundredths later, so that the
  // script's clock moves only by its waits and every line keeps its time.
  keyscript& at(int time, const std::string& line) {
    if (line.rfind("key ", 0) == 0) return at(time, "press " + line.substr(4)).at(time + 5, "release " + line.substr(4));
    lines.push_back({time, lines.size(), line});
    last = std::max(last, time);
    return *this;
  }
  // The log's keys held tick by tick from `start` at `rate` ticks a second:
  // each change a hundredth before the tick it belongs to, so the race timer
  // samples every byte as it stands. The first keys also start the race.
  keyscript& hold(const std::vector<uint8_t>& log, int start, int rate = 20) {
    const int tick = 100 / rate;
    uint8_t held = 0;
    auto change = [&](uint8_t to, int time) {
      for (const std::string& k : keysof(static_cast<uint8_t>(held & ~to))) at(time, "release " + k);
      for (const std::string& k : keysof(static_cast<uint8_t>(to & ~held))) at(time, "press " + k);
      held = to;
    };
    for (size_t t = 0; t < log.size(); ++t)
      if (log[t] != held) change(log[t], t == 0 ? start : start + static_cast<int>(t) * tick - 1);
    change(0, start + static_cast<int>(log.size()) * tick - 1);
    return *this;
  }
  // Keys one after the other from `time`, a fifth of a second apart; returns
  // the time after the last.
  int keys(int time, const std::vector<std::string>& names) {
    for (const std::string& k : names) at(time, "key " + k), time += 20;
    return time;
  }
  // Each character of a name as its own key (letters and digits).
  int name(int time, const std::string& text) {
    std::vector<std::string> k;
    for (char c : text) k.push_back(std::string(1, c));
    return keys(time, k);
  }
  int end() const { return last; }
  std::string text() const {
    std::vector<line> sorted = lines;
    std::sort(sorted.begin(), sorted.end(), [](const line& a, const line& b) {
      return a.time != b.time ? a.time < b.time : a.order < b.order;
    });
    std::ostringstream s;
    int now = 0;
    for (const line& l : sorted) {
      if (l.time > now) s << "wait " << l.time - now << "\n", now = l.time;
      s << l.text << "\n";
    }
    return s.str();
  }

 private:
  struct line {
    int time;
    size_t order;
    std::string text;
  };
  std::vector<line> lines;
  int last = 0;
};

// The demo replay of the game folder: its setup and its inputs.
inline std::vector<uint8_t> demofile() {
  std::ifstream in(gamedir() / "default.rpl", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
inline std::vector<uint8_t> demolog() {
  const std::vector<uint8_t> demo = demofile();
  return std::vector<uint8_t>(demo.begin() + race::replayfile::logoffset, demo.end());
}

}  // namespace testsupport
