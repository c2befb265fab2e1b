// Test fixtures for Boxyard: temporary folders and car files made on the
// spot (four-entry car resources with "gnam", plain and packed variants of
// the other files), and a record of every car file to check that a move
// neither lost nor duplicated any of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace garagetest {

namespace fs = std::filesystem;
using bytes = std::vector<uint8_t>;

// A fresh folder, removed with everything in it at the end of the test.
struct tempfolder {
  explicit tempfolder(const std::string& base = fs::temp_directory_path().string());
  ~tempfolder();
  tempfolder(const tempfolder&) = delete;
  tempfolder& operator=(const tempfolder&) = delete;
  fs::path path;
};

void writefile(const fs::path& path, const bytes& data);
void writetext(const fs::path& path, const std::string& text);
bytes readfile(const fs::path& path);
std::string readtext(const fs::path& path);

// A car resource with the four items "simd", "gnam", "gsna" and "edes";
// the name item is not the first, so its offset matters.
bytes carresource(const std::string& name);

enum class variant { plain, packed };
// The car's files: its resource, the two dashboard pictures (the second can
// be left out) and its 3D shape, plain or packed. Every file holds bytes of
// its own, a few 512-byte blocks long. Returns the file names.
std::vector<std::string> makecar(const fs::path& folder, const std::string& id, const std::string& name,
                                 variant kind = variant::plain, bool withseconddashboard = true);

// Every file in the folders, by folder and name.
using filemap = std::map<std::string, bytes>;
filemap snapshot(const fs::path& folder);

// Each file of before (both folders together) is now in exactly one of the
// two folders with the same bytes, and nothing else is there.
void expectallonce(const filemap& before, const fs::path& first, const fs::path& second);

// Both folders hold exactly what they held before.
void expectunchanged(const filemap& before, const fs::path& first, const fs::path& second);

// Every file of both folders by name, those of the second under "garage/".
filemap together(const fs::path& first, const fs::path& second);

}  // namespace garagetest
