// The headless back end: no window, virtual time, input from a script and
// screen dumps as PNG files. Every poll moves the clock on by a millisecond,
// so a scripted run is the same on every machine and no wait can spin.
//
// Script: one command a line; blank lines and lines starting with '#' are
// ignored; times are hundredths of a second.
//   wait N                  the following lines run N hundredths later
//   key KEY                 one key: a character, Esc, Enter, Backspace, Space,
//                           Left, Right, Up, Down, F1..F12, Close, Ctrl+LETTER
//   press Shift / release Shift
//   type TEXT               every character of the rest of the line
//   mouse X Y               the pointer at window pixel X, Y
//   mousedown B / mouseup B / click B   B is left, right or middle
//   wheel N                 N steps away from the user (negative: towards)
//   shot NAME               the window as NAME.png in the shots folder
// Sixty seconds after the last line the program ends with exit code 3.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "editor/gfx/backend.h"
#include "editor/gfx/input.h"
#include "editor/gfx/png.h"

namespace quarvel::gfx {

namespace {

constexpr double tick = 0.001;
constexpr double graceafterscript = 60;
constexpr double clickhold = 0.05;

struct event {
  double time;
  std::function<void()> run;
};

[[noreturn]] void badline(int number, const std::string& what) {
  std::fprintf(stderr, "quarvel: script line %d: %s\n", number, what.c_str());
  terminate(3);
}

int lower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

bool samename(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return i == a.size() && !b[i];
}

// The key a script names, or nokey.
int namedkey(const std::string& name) {
  if (name.size() == 1) return static_cast<unsigned char>(name[0]);
  static const struct {
    const char* name;
    int key;
  } names[] = {{"esc", escapekey},   {"enter", enterkey}, {"backspace", backspacekey},
               {"space", ' '},       {"left", leftkey},   {"right", rightkey},
               {"up", upkey},        {"down", downkey},   {"close", closekey}};
  for (const auto& n : names)
    if (samename(name, n.name)) return n.key;
  if (name.size() == 6 && samename(name.substr(0, 5), "ctrl+") && std::isalpha(static_cast<unsigned char>(name[5])))
    return controlkey(name[5]);
  if ((name[0] == 'F' || name[0] == 'f') && name.size() <= 3) {
    int n = std::atoi(name.c_str() + 1);
    if (n >= 1 && n <= 12 && std::to_string(n) == name.substr(1)) return functionkey(n);
  }
  return nokey;
}

int namedbutton(const std::string& name) {
  if (samename(name, "left")) return leftbutton;
  if (samename(name, "right")) return rightbutton;
  if (samename(name, "middle")) return middlebutton;
  return 0;
}

class headless final : public backend {
 public:
  headless(const std::string& script, std::string shots) : shots_(std::move(shots)) {
    parse(script);
  }
  void open() override {}
  void setcaption(const std::string&) override {}
  void present(std::span<const colour> pixels) override { picture_.assign(pixels.begin(), pixels.end()); }
  double now() override { return clock_; }
  void sleep(double seconds) override { advance(seconds); }
  void pump() override { advance(tick); }

 private:
  void advance(double seconds) {
    clock_ += seconds;
    while (next_ < events_.size() && events_[next_].time <= clock_) events_[next_++].run();
    if (clock_ > end_ + graceafterscript) {
      std::fprintf(stderr, "quarvel: the script has ended\n");
      terminate(3);
    }
  }

  void at(double time, std::function<void()> run) { events_.push_back({time, std::move(run)}); }

  void parse(const std::string& script) {
    std::istringstream lines(script);
    std::string line;
    double time = 0;
    for (int number = 1; std::getline(lines, line); ++number) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::istringstream words(line);
      std::string command;
      if (!(words >> command) || command[0] == '#') continue;
      std::string argument;
      words >> argument;
      if (command == "wait") {
        time += std::atof(argument.c_str()) / 100;
      } else if (command == "key") {
        int key = namedkey(argument);
        if (key == nokey) badline(number, "no key named \"" + argument + "\"");
        at(time, [key] { pushkey(key); });
      } else if (command == "press" || command == "release") {
        if (!samename(argument, "shift")) badline(number, "only Shift can be held");
        bool held = command == "press";
        at(time, [held] { setshift(held); });
      } else if (command == "type") {
        std::string text = line.substr(line.find("type") + 5);
        at(time, [text] {
          for (char c : text) pushkey(static_cast<unsigned char>(c));
        });
      } else if (command == "mouse") {
        int x = std::atoi(argument.c_str()), y = 0;
        if (!(words >> y)) badline(number, "mouse needs X and Y");
        at(time, [x, y] { setmouseposition(x, y); });
      } else if (command == "mousedown" || command == "mouseup" || command == "click") {
        int button = namedbutton(argument);
        if (button == 0) badline(number, "no mouse button named \"" + argument + "\"");
        if (command != "mouseup") at(time, [this, button] { setmousebuttons(buttons_ |= button); });
        double up = command == "click" ? time + clickhold : time;
        if (command != "mousedown") at(up, [this, button] { setmousebuttons(buttons_ &= ~button); });
      } else if (command == "wheel") {
        int steps = std::atoi(argument.c_str());
        at(time, [steps] { turnwheel(steps); });
      } else if (command == "shot") {
        if (argument.empty()) badline(number, "shot needs a name");
        at(time, [this, argument] { shot(argument); });
      } else {
        badline(number, "unknown command \"" + command + "\"");
      }
      end_ = std::max(end_, time + clickhold);
    }
    std::stable_sort(events_.begin(), events_.end(),
                     [](const event& a, const event& b) { return a.time < b.time; });
  }

  void shot(const std::string& name) {
    std::string path = shots_ + "/" + name + ".png";
    if (!savepng(path, picture_, screenwidth, screenheight))
      std::fprintf(stderr, "quarvel: cannot write %s\n", path.c_str());
  }

  std::string shots_;
  std::vector<event> events_;
  size_t next_ = 0;
  double clock_ = 0, end_ = 0;
  int buttons_ = 0;
  std::vector<colour> picture_ = std::vector<colour>(screenwidth * screenheight, 0xFF000000);
};

}  // namespace

std::unique_ptr<backend> headlessbackend(const std::string& script, const std::string& shots) {
  return std::make_unique<headless>(script, shots);
}

}  // namespace quarvel::gfx
