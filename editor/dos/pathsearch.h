// The DOS build looks for its configuration along the PATH instead of in a
// per-user folder.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quarvel::dos {

// The first folder of the list (separated by ";", blanks trimmed at the
// ends, "\" appended) in which `exists` finds "qrvl.cfg"; none when no folder
// holds it.
std::optional<std::string> searchpath(std::string list, const std::function<bool(const std::string&)>& exists);

// The current directory when it holds "qrvl.cfg", else searchpath on PATH.
std::optional<std::string> findconfigfolder();

}  // namespace quarvel::dos
