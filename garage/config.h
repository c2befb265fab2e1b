// The garage configuration "bxyd.cfg" in the current directory: the two
// folders, the locked cars and the named groups.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace garage {

inline constexpr const char* configfilename = "bxyd.cfg";
inline constexpr size_t grouplimit = 50;

struct groupentry {
  std::string name;  // lower case
  std::string cars;  // comma list of lower-case car ids
};

struct garageconfig {
  std::string gamedir;
  std::string garagedir;
  std::string lockedlist;
  std::vector<groupentry> grouplist;  // at most grouplimit
};

garageconfig& config();

// Defaults, then the file when it exists.
void loadconfig();
// Writes the file anew; a failure is printed and returns false.
bool saveconfig();

// The lines saveconfig writes.
std::string configtext();

// Index of the group with that (lower-cased) name, or -1.
int findgroup(const std::string& name);

// A name survives the file's "name:list" form only without ":" and ",", and
// its line only without control characters.
bool groupnamewritable(const std::string& name);

}  // namespace garage
