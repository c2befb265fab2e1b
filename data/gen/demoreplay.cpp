// The demo replay "default.rpl": a race driven by the scripted inputs of
// data/src/replays/default.txt on a sample track, stored as the game stores a
// recorded race. The generator plays the written file through the replay
// loader with the game folder's own cars, ground and opponents, and keeps it
// only when the car crosses the finish line and the race is over by the last
// tick: a demo that does not finish is no race.
#include <cstring>
#include <sstream>

#include "datagen.h"
#include "frontend/gamesetup.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "race/collisions.h"
#include "race/racetimer.h"
#include "race/replayfile.h"
#include "race/replayrace.h"
#include "race/simulation.h"

namespace datagen {
namespace {

namespace gs = frontend::gamesetup;
namespace rt = race::racetimer;

constexpr const char* demoname = "default";

struct demo {
  gs::gamesetup setup{};
  bytes log;
};

struct control {
  const char* word;
  uint8_t bit;
};
constexpr control controls[] = {
  {"accelerate", rt::accelerate}, {"brake", rt::brake}, {"left", rt::steerleft},
  {"right", rt::steerright},      {"shiftup", rt::shiftup}, {"shiftdown", rt::shiftdown},
  {"coast", 0},
};

uint8_t controlbit(const std::string& word, const std::string& where) {
  for (const control& c : controls)
    if (word == c.word) return c.bit;
  fail(where + ": no control \"" + word + "\"");
}

void setcar(char (&id)[gs::carid], const std::string& name, const std::string& where) {
  if (name.size() != gs::carid) fail(where + ": a car id has 4 letters");
  std::memcpy(id, name.data(), gs::carid);
}

uint8_t gearbox(const std::string& word, const std::string& where) {
  if (word == "automatic") return gs::automatic;
  if (word == "manual") return 0;
  fail(where + ": the gearbox is automatic or manual");
}

int number(const std::string& word, int low, int high, const std::string& where) {
  size_t used = 0;
  int n = -1;
  try {
    n = std::stoi(word, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != word.size() || n < low || n > high)
    fail(where + ": expected a number from " + std::to_string(low) + " to " + std::to_string(high));
  return n;
}

// A run of ticks: the controls held, then the count.
void readrun(demo& d, const std::vector<std::string>& words, const std::string& where) {
  if (words.size() < 2) fail(where + ": a run names its controls, then its ticks");
  uint8_t b = 0;
  for (size_t i = 0; i + 1 < words.size(); ++i) b |= controlbit(words[i], where);
  int n = number(words.back(), 1, race::replayfile::maxticks, where);
  d.log.insert(d.log.end(), static_cast<size_t>(n), b);
  if (d.log.size() > race::replayfile::maxticks) fail(where + ": the inputs pass 12000 ticks");
}

void readsetting(demo& d, const std::vector<std::string>& w, const std::string& where) {
  gs::gamesetup& s = d.setup;
  if (w[0] == "player" && w.size() == 4) {
    setcar(s.playercar, w[1], where);
    s.playerpaint = static_cast<uint8_t>(number(w[2], 0, 255, where));
    s.playergearbox = gearbox(w[3], where);
  } else if (w[0] == "opponent" && w.size() == 5) {
    s.opponent = static_cast<uint8_t>(number(w[1], 1, 6, where));
    setcar(s.opponentcar, w[2], where);
    s.opponentpaint = static_cast<uint8_t>(number(w[3], 0, 255, where));
    s.opponentgearbox = gearbox(w[4], where);
  } else if (w[0] == "track" && w.size() == 2 && !w[1].empty() && w[1].size() < gs::tracknamebytes) {
    std::memcpy(s.trackname, w[1].data(), w[1].size());
  } else if (w[0] == "rate" && w.size() == 2) {
    s.tickrate = static_cast<uint8_t>(number(w[1], 10, 20, where));
    if (s.tickrate != 10 && s.tickrate != 20) fail(where + ": the rate is 10 or 20");
  } else {
    fail(where + ": expected player, opponent, track, rate or inputs");
  }
}

demo readdemo(const std::filesystem::path& path) {
  demo d;
  d.setup.opponentcar[0] = static_cast<char>(gs::nocar);
  std::istringstream in(readtext(path));
  bool inputs = false;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    const std::string where = path.string() + ":" + std::to_string(n);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    if (inputs) {
      readrun(d, w, where);
    } else if (w[0] == "inputs" && w.size() == 1) {
      inputs = true;
    } else {
      readsetting(d, w, where);
    }
  }
  if (d.setup.playercar[0] == 0 || d.setup.trackname[0] == 0 || d.setup.tickrate == 0)
    fail(path.string() + ": the player, the track and the rate are needed");
  if (d.log.empty()) fail(path.string() + ": no inputs");
  d.setup.tickcount = static_cast<uint16_t>(d.log.size());
  return d;
}

// Header, track and inputs back to back, as a replay file holds them.
bytes replayimage(const context& c, const demo& d) {
  bytes image(race::replayfile::headerbytes);
  std::memcpy(image.data(), &d.setup, sizeof d.setup);
  bytes track = readfile(c.output / (std::string(d.setup.trackname) + ".trk"));
  if (track.size() != race::replayfile::trackbytes) fail(std::string(d.setup.trackname) + ".trk is not a track");
  image.insert(image.end(), track.begin(), track.end());
  image.insert(image.end(), d.log.begin(), d.log.end());
  return image;
}

// Plays the written replay through the loader: "" when the car finishes and
// the race is over at the last tick, else what happened.
std::string playdemo(const context& c) {
  pc::machineoptions options;
  options.gamedir = c.output;
  options.mirrortext = false;
  try {
    pc::scopedmachine machine(options);
    race::replayrace::reserveblocks();
    std::string problem = race::replayrace::prepare(nullptr, demoname);
    if (!problem.empty()) return problem;
    while (race::replayrace::playtick()) {
    }
    const race::simstate& s = race::simulation::state();
    if (s.player.eventstate != race::collisions::finish)
      return "the car does not finish (race event " + std::to_string(s.player.eventstate) + ")";
    if (s.endcountdown < s.endcountdownlimit) return "the race is not over at the last tick";
    return "";
  } catch (const pc::programexit& end) {
    return "the race ended the program (" + std::to_string(end.code) + ")";
  }
}

void writedemo(const context& c) {
  const std::filesystem::path source = c.sources / "replays" / (std::string(demoname) + ".txt");
  demo d = readdemo(source);
  writefile(c, std::string(demoname) + ".rpl", replayimage(c, d));
  std::string problem = playdemo(c);
  if (!problem.empty()) {
    std::filesystem::remove(c.output / (std::string(demoname) + ".rpl"));
    fail(source.string() + ": " + problem);
  }
}

// After the tracks, the cars and the opponents the race needs.
const writer demoreplay("demo replay", 50, writedemo);

}  // namespace
}  // namespace datagen
