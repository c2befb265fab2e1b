/*
 * Turns keyed items into one resource image, and mark-up sources into such items. The two public
 * functions share no state: readtexts returns a vector in the form resourcedir takes. Keys are
 * padded and tested for repeats in resourcedir, while the mark-up limits are tested in readtexts
 * once an item's lines are joined. Bad input goes to fail with the key or the source line.
 */
#include "resources.h"

#include <set>
#include <sstream>

namespace datagen::resources {
namespace {

constexpr size_t keylength = 4;
constexpr size_t longestline = 127;

std::string paddedkey(const std::string& key) {
  if (key.empty() || key.size() > keylength) fail("resource key \"" + key + "\" is not 1 to 4 characters");
  return key + std::string(keylength - key.size(), ' ');
}

bool symbolcode(unsigned char c) {
  for (const symbol& s : symbols)
    if (c == s.code) return true;
  return false;
}

// The mark-up's limits: printable characters and the fonts' symbols, lines
// of at most 127.
void checkmarkup(const std::string& text, const std::string& where) {
  // Counts since the last "]", "}" or "[", which are not counted themselves: 127 characters pass
  // and the next one fails.
  size_t line = 0;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 || u > 0x7e) && !symbolcode(u)) fail(where + ": a character the fonts do not hold");
    line = (c == ']' || c == '}' || c == '[') ? 0 : line + 1;
    if (line > longestline) fail(where + ": a line of more than 127 characters");
  }
}

}  // namespace

bytes resourcedir(const std::vector<item>& items) {
  std::set<std::string> keys;
  bytes names, offsets, data;
  for (const auto& i : items) {
    const std::string key = paddedkey(i.key);
    // Compared after padding, so "ab" and "ab " are the same key.
    if (!keys.insert(key).second) fail("resource key \"" + i.key + "\" given twice");
    names.insert(names.end(), key.begin(), key.end());
    // Taken before the append, so offsets count from the start of the data area: items of 5 and 3
    // bytes get 0 and 5.
    putle32(offsets, static_cast<uint32_t>(data.size()));
    data.insert(data.end(), i.data.begin(), i.data.end());
  }
  if (items.size() > 0xFFFF) fail("too many resource items");
  bytes out;
  // The total includes its own 4 bytes and the 2 of the count: those two items make 6 + 8 + 8 + 8
  // = 30.
  putle32(out, static_cast<uint32_t>(6 + names.size() + offsets.size() + data.size()));
  putle16(out, static_cast<uint16_t>(items.size()));
  out.insert(out.end(), names.begin(), names.end());
  out.insert(out.end(), offsets.begin(), offsets.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<item> readtexts(const std::filesystem::path& source) {
  std::istringstream in(readtext(source));
  std::vector<item> items;
  std::string text, line, where;
  int number = 0;
  auto finish = [&] {
    if (items.empty()) return;
    checkmarkup(text, where);
    items.back().data.assign(text.begin(), text.end());
    items.back().data.push_back(0);
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("##", 0) == 0) continue;
    if (line.rfind("== ", 0) == 0) {
      // Completes the previous item while where and text still belong to it; before the first
      // header it does nothing.
      finish();
      const std::string key = line.substr(3);
      where = source.string() + ":" + std::to_string(number) + " (" + key + ")";
      if (key.size() != 3 && key.size() != 4) fail(where + ": a key has 3 or 4 characters");
      items.push_back({key.size() == 3 ? std::string(1, language) + key : key, {}});
      text.clear();
      continue;
    }
    if (items.empty()) {
      if (!line.empty()) fail(source.string() + ":" + std::to_string(number) + ": text before the first \"== key\"");
      continue;
    }
    for (const symbol& s : symbols)
      for (size_t at; (at = line.find(s.text)) != std::string::npos;)
        line.replace(at, std::string(s.text).size(), 1, static_cast<char>(s.code));
    text += line;
  }
  finish();
  return items;
}

}  // namespace datagen::resources
