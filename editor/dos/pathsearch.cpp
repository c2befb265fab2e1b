#include "editor/dos/pathsearch.h"

#include "editor/config.h"
#include "editor/paths.h"

namespace quarvel::dos {

namespace {

std::string trim(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::optional<std::string> searchpath(std::string list, const std::function<bool(const std::string&)>& exists) {
  for (;;) {
    list = trim(list);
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
  if (paths::fileexists(config::filename)) return "";
  return searchpath(paths::environment("PATH"), paths::fileexists);
}

}  // namespace quarvel::dos
