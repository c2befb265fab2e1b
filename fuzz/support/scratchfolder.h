// A fuzz target's own folder for the files it hands the game: in memory where
// the host has a memory file system, and removed when the run ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace fuzzsupport {

class scratchfolder {
 public:
  explicit scratchfolder(const std::string& name) {
    std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    std::string pattern = (base / (name + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~scratchfolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  scratchfolder(const scratchfolder&) = delete;
  scratchfolder& operator=(const scratchfolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // The input as a new file: a file truncated in place would first be
  // written out to disk by some file systems, which costs more than the run.
  void put(const std::string& file, const uint8_t* data, size_t size) const {
    std::filesystem::remove(path_ / file);
    std::ofstream out(path_ / file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

 private:
  std::filesystem::path path_;
};

}  // namespace fuzzsupport
