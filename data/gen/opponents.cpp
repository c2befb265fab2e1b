// Opponent resources: data/src/opponents/oppN.txt (texts "nam" and "des"),
// remarks/oppN.txt (the results screen's remarks and frame lists) and the
// opponents' column of driving.txt become "oppN.res" for N = 1..6,
// with the items "path" (present, never read) and "sped": 256 bytes by tile
// code, the route cost of each code, whose first 16 bytes are also the
// opponent's speed table.
#include <array>
#include <sstream>

#include "datagen.h"
#include "resources.h"

namespace datagen {
namespace {

constexpr int opponents = 6;
constexpr int spedbytes = 256;
constexpr int speedbytes = 16;

using spedtable = std::array<uint8_t, spedbytes>;

int numberat(const std::string& word, const std::string& where, int low, int high) {
  size_t used = 0;
  int n = -1;
  try {
    n = std::stoi(word, &used);
  } catch (const std::exception&) {
  }
  if (used != word.size() || n < low || n > high)
    fail(where + ": \"" + word + "\" is not a number from " + std::to_string(low) + " to " + std::to_string(high));
  return n;
}

// "speed N" then a byte per opponent; "cost A-B" then a byte per opponent.
std::array<spedtable, opponents> readdriving(const std::filesystem::path& path) {
  std::array<spedtable, opponents> tables{};
  std::array<bool, speedbytes> given{};
  std::istringstream in(readtext(path));
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.rfind("##", 0) == 0) continue;
    const std::string where = path.string() + ":" + std::to_string(number);
    std::istringstream words(line);
    std::string kind, range;
    words >> kind >> range;
    int first = 0, last = 0;
    if (kind == "speed") {
      first = last = numberat(range, where, 0, speedbytes - 1);
      given[first] = true;
    } else if (kind == "cost") {
      size_t dash = range.find('-');
      if (dash == std::string::npos) fail(where + ": a cost line names a range A-B");
      first = numberat(range.substr(0, dash), where, speedbytes, spedbytes - 1);
      last = numberat(range.substr(dash + 1), where, first, spedbytes - 1);
    } else {
      fail(where + ": a line begins with speed or cost");
    }
    for (int o = 0; o < opponents; ++o) {
      std::string word;
      if (!(words >> word)) fail(where + ": a value for each of the six opponents");
      uint8_t v = static_cast<uint8_t>(numberat(word, where, 0, 255));
      for (int code = first; code <= last; ++code) tables[o][code] = v;
    }
    if (std::string extra; words >> extra) fail(where + ": more than six values");
  }
  for (int i = 0; i < speedbytes; ++i)
    if (!given[i]) fail(path.string() + ": no \"speed " + std::to_string(i) + "\" line");
  return tables;
}

void writeopponents(const context& c) {
  const std::filesystem::path folder = c.sources / "opponents";
  std::array<spedtable, opponents> driving = readdriving(folder / "driving.txt");
  for (int o = 0; o < opponents; ++o) {
    const std::string name = "opp" + std::to_string(o + 1);
    std::vector<resources::item> items = resources::readtexts(folder / (name + ".txt"));
    // The results screen's remarks and frame lists.
    const std::vector<resources::item> remarks = resources::readtexts(folder / "remarks" / (name + ".txt"));
    items.insert(items.end(), remarks.begin(), remarks.end());
    for (const char* key : {"enam", "edes"}) {
      bool found = false;
      for (const auto& i : items) found = found || i.key == key;
      if (!found) fail(name + ".txt: no text \"" + std::string(key + 1) + "\"");
    }
    items.push_back({"path", {0}});
    items.push_back({"sped", bytes(driving[o].begin(), driving[o].end())});
    writefile(c, name + ".res", resources::resourcedir(items));
  }
}

const writer opponentwriter("opponents", 41, writeopponents);

}  // namespace
}  // namespace datagen
