// Small text helpers of the editor's readers: configuration lines, file
// names and the PATH.
#pragma once

#include <string>

namespace quarvel::words {

inline std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

// Without the characters of `blanks` at both ends.
inline std::string trim(const std::string& text, const char* blanks = " ") {
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace quarvel::words
