// Runs the real boxyard binary in a folder and collects its output lines.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace garagetest {

struct runresult {
  int code = -1;
  std::vector<std::string> lines;
};

// With unprivileged set and the tests running as root, the tool runs as the
// user "nobody", so that folder permissions apply to it.
runresult runboxyard(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                     bool unprivileged = false);

// What batch mode prints before the command's own lines.
std::vector<std::string> withbanner(std::vector<std::string> lines);

std::vector<std::string> splitwords(const std::string& line);

}  // namespace garagetest
