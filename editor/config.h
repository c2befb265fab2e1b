// The configuration file "qrvl.cfg": lines of key = value that set the
// tracks folder, the two map switches and the atlas file name. ";" starts a
// comment.
#pragma once

#include <string>

namespace quarvel::config {

constexpr const char* filename = "qrvl.cfg";

// Reads the file from the configuration folder into the editor state; an
// empty string when it is good, else the message for the user.
std::string readconfig();

// One line's effect on the editor state.
void applyline(std::string line);

// "true", "yes" and "on" in any case are on; anything else is off.
bool boolean(const std::string& value);

}  // namespace quarvel::config
