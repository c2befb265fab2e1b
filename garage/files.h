// The file system as Boxyard needs it: folder listings, existence tests, the
// write test, whole-file rewrites and the move of a car's files that never
// leaves a car split, destroyed or copied onto itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace garage {

std::string joinpath(const std::string& folder, const std::string& name);

// Plain files of a folder, sorted by name: no folders, no symbolic links and
// no hidden (dot) files. An unreadable folder lists nothing.
std::vector<std::string> listplainfiles(const std::string& folder);

bool fileexists(const std::string& path);
bool createfolder(const std::string& folder);

// Whether two names reach the same folder (".", "./", a symbolic link, a
// case variant on a case-blind file system): compared by identity when both
// exist, by their normalised absolute paths otherwise.
bool samefolder(const std::string& a, const std::string& b);

// Creates "test981" in the folder exclusively and deletes it again; an
// existing file of that name is never touched (a unique name is tried
// instead). True when the folder takes new files.
bool writetest(const std::string& folder);

// Up to count bytes from offset; fewer at the end of the file, none when the
// file cannot be read.
std::vector<uint8_t> readfilepart(const std::string& path, uint64_t offset, size_t count);

// Replaces the file with the text: written to a temporary file beside it,
// every write and the close checked, then renamed over it. On failure the
// old file is left as it was and error says why.
bool rewritefile(const std::string& path, const std::string& text, std::string& error);

// Moves the named files from one folder to the other as one step. Before
// anything is touched: the folders must differ, every source file must be
// there and no destination file may exist. Each file is then placed by a
// hard link (one file system) or by a checked copy to a temporary file and a
// rename that never replaces; only when every file is placed are the sources
// deleted. On a failure every placed file is removed again and the sources
// stay as they were.
struct moveoutcome {
  bool moved = false;   // the files are in the destination now
  std::string problem;  // why not, or what went wrong after they moved
};
moveoutcome movefiles(const std::string& from, const std::string& to,
                      const std::vector<std::string>& names);

// Fault injection for the tests: after `writes` successful block writes every
// further write fails with `error` (a negative count switches this off); and
// copying in place of hard links, as between two file systems.
void failwritesafter(int writes, int error);
void simulateotherfilesystem(bool on);

}  // namespace garage
