// The file chooser and the save-name prompt: tracks and replays are chosen
// from a list of the files in a folder and saved under a typed name. Both
// work on the caller's folder string and 8-character base name, and both let
// the player edit the folder. Typed folders and names stay inside the game's
// folders: a relative path of 8.3 names, no drive, no "..".
#pragma once

#include <cstdint>
#include <functional>

namespace engine::filechooser {

constexpr int namelimit = 128;  // names listed at most
constexpr int shownrows = 7;
constexpr uint16_t folderlength = 18;  // characters typed into the folder field
constexpr uint16_t namelength = 8;
constexpr size_t folderbytes = 81;    // the callers' folder strings
constexpr size_t namebytes = namelength + 1;
constexpr uint32_t fieldtimeout = 30000;  // ticks

// Lists folder + "*" + extension; 1 with the chosen base name copied into
// `name`, 0 when cancelled (or the box cannot be shown).
int pickfile(char* folder, char* name, const char* extension, const char* title);
// Asks for a name (blanks become "_"); 1 when confirmed with Enter.
int asksavename(char* folder, char* name, const char* title);

// The way every save of the game goes: a name is asked for, an existing file
// is replaced only when the player says so ("fex"), the file is written with
// the disk-error box asking, and a failed write says so ("ser") and asks for
// a name again. `write` gets the path and tells whether it was written.
// Returns whether the file was saved.
bool savewithprompt(char* folder, char* name, const char* extension, const char* title,
                    const std::function<bool(const char* path)>& write);

// Whether a typed folder (empty: the current one) or base name may be used.
bool validfolder(const char* folder);
bool validname(const char* name);

}  // namespace engine::filechooser
