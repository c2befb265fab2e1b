// The headless backend: virtual time that moves only at idle points and
// presented frames, so runs are deterministic and no wait can spin; input
// comes from a script (see docs/platform.md) and screens go to PNG files.
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "platform/input.h"
#include "platform/machinestate.h"
#include "platform/video.h"

namespace pc {
namespace {

constexpr uint64_t holdticks = 5;  // hundredths of a second "key" and "click" hold their button
constexpr uint64_t typeinterval = 10;  // hundredths of a second between the characters of "type"
constexpr uint64_t quietlimit = uint64_t{timerinputhz} * 3600;

struct scriptline {
  uint64_t at;  // virtual time at which it runs
  std::function<void()> action;
};

[[noreturn]] void scriptfault(int number, const std::string& text) {
  throw std::runtime_error("script line " + std::to_string(number) + ": " + text);
}

uint16_t keyargument(std::istringstream& words, int number) {
  std::string name;
  words >> name;
  uint16_t key = keynamed(name);
  if (!key) scriptfault(number, "unknown key \"" + name + "\"");
  return key;
}

uint8_t buttonargument(std::istringstream& words, int number) {
  std::string name;
  words >> name;
  if (name == "left") return 1;
  if (name == "right") return 2;
  scriptfault(number, "mouse button must be left or right");
}

long numberargument(std::istringstream& words, int number, long low, long high) {
  long value;
  if (!(words >> value) || value < low || value > high)
    scriptfault(number, "expected a number from " + std::to_string(low) + " to " + std::to_string(high));
  return value;
}

class headless : public backend {
 public:
  explicit headless(machine& m) : m(m) {
    scripted = !m.options.script.empty();
    if (scripted) load(m.options.script);
  }
  uint64_t now() override { return clock; }
  void waituntil(uint64_t target) override {
    if (next < script.size() && script[next].at > clock) target = std::min(target, script[next].at);
    if (target > clock) clock = target;
    // A wait that no input will ever end (the script is over, or there never
    // was one) must not run on for ever: end the program instead.
    if (next == script.size() && clock - lastinput > quietlimit) {
      std::fputs(scripted ? "headless: the script ended an hour of virtual time ago, ending\n"
                          : "headless: no input came for an hour of virtual time, ending\n",
                 stderr);
      terminate(3);
    }
  }
  void framepresented() override {}  // present() steps the virtual clock
  void poll() override {
    while (next < script.size() && script[next].at <= clock) {
      lastinput = clock;
      script[next++].action();
    }
  }
  bool realtime() const override { return false; }

 private:
  void load(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read the script " + file);
    std::string line;
    uint64_t hundredths = 0;
    for (int number = 1; std::getline(in, line); ++number) parse(line, number, hundredths);
  }

  // Lines run at their time, counted in hundredths of a second.
  void add(uint64_t hundredths, std::function<void()> action) {
    script.push_back({hundredths * timerinputhz / 100, std::move(action)});
  }

  void parse(const std::string& line, int number, uint64_t& at) {
    std::istringstream words(line);
    std::string command;
    if (!(words >> command) || command[0] == '#') return;
    if (command == "wait") {
      at += static_cast<uint64_t>(numberargument(words, number, 0, 100000000));
    } else if (command == "press" || command == "release") {
      uint16_t key = keyargument(words, number);
      add(at, command == "press" ? std::function<void()>([key] { presskey(key); })
                                 : std::function<void()>([key] { releasekey(key); }));
    } else if (command == "key") {
      uint16_t key = keyargument(words, number);
      add(at, [key] { presskey(key); });
      at += holdticks;
      add(at, [key] { releasekey(key); });
    } else if (command == "type") {
      std::string text = line.substr(line.find("type") + 4);
      if (!text.empty() && text[0] == ' ') text.erase(0, 1);
      // One character at a time, as a person types: the game's keyboard
      // keeps one key, so a burst would lose all but the last.
      for (char c : text) {
        add(at, [c] { typetext(std::string_view(&c, 1)); });
        at += typeinterval;
      }
    } else if (command == "mouse") {
      long x = numberargument(words, number, -32768, 32767);
      long y = numberargument(words, number, -32768, 32767);
      add(at, [x, y] { setmouseposition(static_cast<int>(x), static_cast<int>(y)); });
    } else if (command == "mousedown" || command == "mouseup") {
      uint8_t button = buttonargument(words, number);
      bool down = command == "mousedown";
      add(at, [this, button, down] { setmousebuttons(down ? m.mouse.buttons | button : m.mouse.buttons & ~button); });
    } else if (command == "click") {
      uint8_t button = buttonargument(words, number);
      add(at, [this, button] { setmousebuttons(m.mouse.buttons | button); });
      at += holdticks;
      add(at, [this, button] { setmousebuttons(m.mouse.buttons & ~button); });
    } else if (command == "joystick") {
      std::string axis;
      words >> axis;
      int index = axis == "x" ? 0 : axis == "y" ? 1 : -1;
      if (index < 0) scriptfault(number, "joystick axis must be x or y");
      long polls = numberargument(words, number, 0, 65535);
      add(at, [index, polls] { setjoystickaxis(index, static_cast<uint16_t>(polls)); });
    } else if (command == "joybutton") {
      long button = numberargument(words, number, 1, 4);
      std::string state;
      words >> state;
      if (state != "down" && state != "up") scriptfault(number, "joybutton takes down or up");
      uint8_t bit = static_cast<uint8_t>(1u << (button - 1));
      bool down = state == "down";
      add(at, [this, bit, down] {
        setjoystickbuttons(static_cast<uint8_t>(down ? m.joystick.buttons | bit : m.joystick.buttons & ~bit));
      });
    } else if (command == "shot") {
      std::string name;
      if (!(words >> name)) scriptfault(number, "shot needs a name");
      // The picture goes into the shots folder and nowhere else.
      if (name.find_first_of("/\\") != std::string::npos)
        scriptfault(number, "a shot's name is a file name, without \"/\" or \"\\\"");
      std::filesystem::path file =
          (m.options.shots.empty() ? std::filesystem::current_path() : m.options.shots) / (name + ".png");
      add(at, [file] {
        if (!savescreenshot(file)) std::fprintf(stderr, "headless: cannot write %s\n", file.c_str());
      });
    } else {
      scriptfault(number, "unknown command \"" + command + "\"");
    }
  }

  machine& m;
  uint64_t clock = 0;
  bool scripted = false;
  uint64_t lastinput = 0;
  std::vector<scriptline> script;
  size_t next = 0;
};

}  // namespace

std::unique_ptr<backend> makeheadless(machine& m) { return std::make_unique<headless>(m); }

#ifndef VORTAG_WITH_SDL
std::unique_ptr<backend> makesdl(machine&) { return nullptr; }
std::unique_ptr<audiosink> makesdlaudio() { return nullptr; }
#endif

}  // namespace pc
