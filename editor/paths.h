// Paths as the editor's user writes them, on the host's file system: "\" and
// "/" both separate folders, and a drive letter names a file system the user
// can reach (C: is the root; further mounted file systems follow as D:, E:,
// ...). Every file the editor opens goes through hostpath.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::paths {

bool isseparator(char c);
bool endsinseparator(const std::string& path);
// The name after the last separator.
std::string filename(const std::string& path);

// The host's form of an editor path: separators become "/", a leading drive
// letter its mount point.
std::string hostpath(const std::string& path);

// The current directory with a separator at its end.
std::string currentfolder();
// The value of an environment variable, empty when unset.
std::string environment(const char* name);

// The mount point that a drive letter names, empty when there is none.
std::string drivefolder(char letter);

bool fileexists(const std::string& path);
bool folderexists(const std::string& path);
// Whether a new file of that name could be made (none is left behind).
bool creatable(const std::string& path);

// Reads at most `limit` bytes of a file; false when it cannot be read.
bool readwhole(const std::string& path, std::vector<uint8_t>& bytes, size_t limit);

// Puts the bytes in place of the file at once: they go to a new file beside
// it, which is then renamed over it, so a failure leaves the old file whole.
// An empty string when it worked, else what went wrong.
std::string replacefile(const std::string& path, const std::vector<uint8_t>& bytes);

struct folderentry {
  std::string name;
  bool folder;
};
// The folders and plain files of a folder in name order (any case), ".."
// first; hidden entries (names starting with ".", but "..") and devices are
// left out.
std::vector<folderentry> listfolder(const std::string& path);

}  // namespace quarvel::paths
