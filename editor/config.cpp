/*
 * Reads the configuration and applies it to the editor state a line at a time. readconfig loads
 * the whole file, refuses one that is too large or holds control characters, and passes each line
 * to applyline, which stores the settings it knows and ignores the rest. Lines take effect in
 * order, so the last one for a setting wins.
 */
#include "editor/config.h"

#include <algorithm>
#include <vector>

#include "editor/paths.h"
#include "editor/state.h"
#include "editor/words.h"

namespace quarvel::config {

namespace {

// Far more than any configuration needs; a bigger file is not one.
constexpr size_t sizelimit = 64 * 1024;

std::string trim(const std::string& text) { return words::trim(text, " \t\r\n"); }

// Bytes from 80h up pass, so accented letters are accepted in any code page.
bool textfile(const std::vector<uint8_t>& bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](uint8_t b) { return b >= 0x20 || b == '\t' || b == '\r' || b == '\n'; });
}

}  // namespace

bool boolean(const std::string& value) {
  std::string word = words::lower(value);
  return word == "true" || word == "yes" || word == "on";
}

void applyline(std::string line) {
  line = trim(line);
  // The comment is cut before the = is looked for, so an = inside it sets nothing: "Tracks =
  // d:\trk ; a=b" stores "d:\trk\".
  if (size_t comment = line.find(';'); comment != std::string::npos) line.resize(comment);
  size_t equals = line.find('=');
  if (equals == std::string::npos) return;
  std::string key = words::lower(trim(line.substr(0, equals)));
  std::string value = trim(line.substr(equals + 1));
  editorstate& e = editor();
  if (key == "track" || key == "tracks") {
    e.tracksfolder = paths::endsinseparator(value) ? value : value + "\\";
  } else if (key == "superposition" || key == "superpositions") {
    e.superposition = boolean(value);
  } else if (key == "warning" || key == "warnings") {
    e.warnings = boolean(value);
  } else if (key == "graphics" || key == "gfx") {
    e.atlasname = value.find('.') == std::string::npos ? value + ".tga" : value;
  }
}

std::string readconfig() {
  std::string path = editor().configfolder + filename;
  std::vector<uint8_t> bytes;
  if (!paths::readwhole(path, bytes, sizelimit + 1)) return "Cannot read the configuration " + path;
  if (bytes.size() > sizelimit || !textfile(bytes))
    return "The configuration " + path + " is not a text file";
  std::string text(bytes.begin(), bytes.end());
  size_t start = 0;
  // The <= lets the last line through when no line feed ends it; start then becomes size + 1 and
  // the loop stops.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    applyline(text.substr(start, end - start));
    start = end + 1;
  }
  return "";
}

}  // namespace quarvel::config
