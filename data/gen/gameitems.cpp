/*
 * Builds the item list from the texts, followed by two binary items packed from the crack list.
 * The packing reads that list once, gathering 16-bit coordinates and stage numbers side by side,
 * and compares the two only at the end. A line it cannot read ends in fail().
 */
#include "gameitems.h"

#include <sstream>

namespace datagen::gameitems {
namespace {

// "stages n ..." and "line x1 y1 x2 y2" lines: the "cinf" and "crak" items.
std::vector<resources::item> cracks(const std::filesystem::path& path) {
  std::istringstream in(readtext(path));
  bytes lines, stages;
  size_t count = 0;
  std::string text;
  for (int n = 1; std::getline(in, text); ++n) {
    const std::string where = path.filename().string() + " line " + std::to_string(n);
    std::istringstream words(text);
    std::string word;
    if (!(words >> word) || word.rfind("##", 0) == 0) continue;
    std::vector<int> v;
    for (std::string s; words >> s;) v.push_back(number(s, where));
    if (word == "line" && v.size() == 4) {
      for (int c : v) putle16(lines, static_cast<uint16_t>(c));
      ++count;
    } else if (word == "stages" && !v.empty() && stages.empty()) {
      putle16(stages, static_cast<uint16_t>(v.size()));
      for (int c : v) putle16(stages, static_cast<uint16_t>(c));
    } else {
      fail(where + ": expected \"stages n ...\" once or \"line x1 y1 x2 y2\"");
    }
  }
  // Begins at 2 to skip the leading count of stages. Waiting until every line is read lets
  // "stages" stand first: with three lines, a stage of 4 fails.
  for (size_t i = 2; i < stages.size(); i += 2)
    if (static_cast<size_t>(stages[i] | stages[i + 1] << 8) > count) fail(path.string() + ": a stage shows more lines than there are");
  return {{"crak", lines}, {"cinf", stages}};
}

}  // namespace

std::vector<resources::item> raceitems(const context& c) {
  std::vector<resources::item> items = resources::readtexts(c.sources / "game" / "texts.txt");
  for (resources::item& i : cracks(c.sources / "game" / "cracks.txt")) items.push_back(std::move(i));
  return items;
}

}  // namespace datagen::gameitems
