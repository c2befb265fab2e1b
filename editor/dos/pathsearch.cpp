/*
 * Finds the folder that holds the configuration, trying the current directory first and then the
 * PATH entries from left to right.
 */
#include "editor/dos/pathsearch.h"

#include "editor/config.h"
#include "editor/paths.h"
#include "editor/words.h"

namespace quarvel::dos {

std::optional<std::string> searchpath(std::string list, const std::function<bool(const std::string&)>& exists) {
  for (;;) {
    // Trimming on each round also ends the search after a trailing separator: "C:\A;" tries one
    // folder and stops.
    list = words::trim(list);
    if (list.empty()) return std::nullopt;
    std::string folder;
    if (size_t separator = list.find(';'); separator != std::string::npos) {
      folder = list.substr(0, separator);
      list = list.substr(separator + 1);
    } else {
      folder = list;
      list.clear();
    }
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    if (exists(folder + config::filename)) return folder;
  }
}

std::optional<std::string> findconfigfolder() {
  // An empty string is a result, the current directory, and differs from nullopt, which means not
  // found.
  if (paths::fileexists(config::filename)) return "";
  return searchpath(paths::environment("PATH"), paths::fileexists);
}

}  // namespace quarvel::dos
