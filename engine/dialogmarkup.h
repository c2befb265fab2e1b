// The mark-up of a dialog text, read into rows, input fields and button
// labels. "]" ends a row, "}" ends it with a half row of space, "@" is an
// input field (drawn as a blank), and from the first "[" on every "[" starts
// a button label, which runs to the next "[" or the end of the text. Every
// other character is drawn as it stands.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine::dialogmarkup {

constexpr size_t rowlimit = 127;  // characters of one row; the rest is dropped

struct row {
  std::string text;  // what is drawn, "@" as a blank
  char end;          // ']' or '}', 0 for the text after the last row end
  bool buttons;      // the row lies in the button part
};

// A place in a row: the row's index and the characters before it.
struct place {
  size_t row;
  size_t column;
};

struct button {
  place at;
  std::string label;  // the label's characters up to the end of its row
};

struct markup {
  std::vector<row> rows;  // the last one unended (possibly empty)
  std::vector<place> fields;
  std::vector<button> buttons;
};

// Reads the text up to its first NUL or its end; never past it.
markup parse(std::string_view text);

}  // namespace engine::dialogmarkup
