#include "garage/config.h"

#include <fstream>

#include "garage/console.h"
#include "garage/files.h"
#include "garage/text.h"

namespace garage {

namespace {

struct configstate {
  garageconfig current;
};
configstate state;

// False when the group list is full and the group is left out.
bool addgroup(const std::string& value) {
  size_t colon = value.find(':');
  if (colon == std::string::npos) return true;
  if (state.current.grouplist.size() >= grouplimit) return false;
  state.current.grouplist.push_back(
      {lower(trim(value.substr(0, colon))), lower(trim(value.substr(colon + 1)))});
  return true;
}

bool applyline(const std::string& line) {
  size_t equals = line.find('=');
  if (equals == std::string::npos) return true;
  std::string key = lower(trim(line.substr(0, equals)));
  std::string value = trim(line.substr(equals + 1));
  if (key == "vortag" || key == "root") {
    state.current.gamedir = value;
  } else if (key == "garage") {
    state.current.garagedir = value;
  } else if (key == "locked") {
    state.current.lockedlist = lower(value);
  } else if (key == "group") {
    return addgroup(value);
  }
  return true;
}

}  // namespace

garageconfig& config() { return state.current; }

void loadconfig() {
  state.current = garageconfig{".", "garage", "coun", {}};
  std::ifstream file(configfilename);
  if (!file) return;
  std::string line;
  bool full = false;
  while (std::getline(file, line)) full |= !applyline(line);
  if (full) {
    printline("Warning: " + std::string(configfilename) + " holds more than " +
              std::to_string(grouplimit) + " groups; the rest are left out");
  }
}

std::string configtext() {
  const garageconfig& c = state.current;
  std::string text = "vortag=" + c.gamedir + "\n" + "garage=" + c.garagedir + "\n" +
                     "locked=" + c.lockedlist + "\n";
  for (const groupentry& group : c.grouplist) text += "group=" + group.name + ":" + group.cars + "\n";
  return text;
}

bool saveconfig() {
  std::string error;
  if (rewritefile(configfilename, configtext(), error)) return true;
  printline("Error: could not write " + std::string(configfilename) + ": " + error);
  return false;
}

int findgroup(const std::string& name) {
  std::string wanted = lower(name);
  for (size_t i = 0; i < state.current.grouplist.size(); ++i) {
    if (state.current.grouplist[i].name == wanted) return static_cast<int>(i);
  }
  return -1;
}

bool groupnamewritable(const std::string& name) {
  return name.find_first_of(":,") == std::string::npos && !hascontrol(name);
}

}  // namespace garage
