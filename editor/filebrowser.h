// The scrolling list of the tracks folder in the load and save dialogs: its
// files of the wanted kinds, its subfolders and the drives, to pick a file
// from or to move to another folder.
#pragma once

#include <string>
#include <vector>

namespace quarvel::filebrowser {

constexpr size_t maxentries = 512;
constexpr int visiblerows = 18;
constexpr uint16_t scrollup = 101, scrolldown = 102;

// Entries: "*" + a folder's name, "*" + a drive letter and ":", or a file's name.
const std::vector<std::string>& filelist();

// Builds and sorts the list of the tracks folder for the filter (extensions
// separated by ";"); x1 = 0 rebuilds it inside the box it had.
void buildfilelist(const std::string& filter, int x1, int y1, int x2, int y2);
// One step of the list; the name of a file clicked, else empty.
std::string pollfilelist();
void changefolder(const std::string& name);
void adddrives();
void sortfilelist();

// The first entry shown (1-based), for tests.
size_t firstshown();

}  // namespace quarvel::filebrowser
