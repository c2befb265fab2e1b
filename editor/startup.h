// How the editor starts: it finds its configuration folder, opens its
// window, reads its configuration, atlas and tile catalogue, shows the empty
// map and the about box, and runs its loop until the user quits.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quarvel::startup {

// The configuration folder (empty: the current directory), or none.
using configsearch = std::function<std::optional<std::string>()>;

// The current directory when it holds "qrvl.cfg", else the per-user folder:
// "APPDATA" + "\quarvel\", or without APPDATA the XDG configuration folder's
// "quarvel/" ($XDG_CONFIG_HOME, or ~/.config).
std::optional<std::string> findconfigfolder();
// The per-user folder of findconfigfolder.
std::string userfolder();

// Runs the editor; returns the program's exit code. Without a configuration
// file it ends at once with exit code 1 and no message.
int run(const configsearch& search, bool caption);

// The steps of run between the search and the loop, for tests: the window,
// the data files (a problem is shown in a box and ends the program with exit
// code 1), the first picture.
void start(const std::string& configfolder, bool caption);

}  // namespace quarvel::startup
