#include "engine/dialogmarkup.h"

namespace engine::dialogmarkup {

markup parse(std::string_view text) {
  markup m;
  m.rows.push_back({});
  bool inbuttons = false;
  bool inlabel = false;  // characters go to the last label too
  for (char c : text) {
    if (c == '\0') break;
    row& current = m.rows.back();
    if (c == ']' || c == '}') {
      current.end = c;
      m.rows.push_back({"", 0, inbuttons});
      inlabel = false;
      continue;
    }
    if (c == '[') {
      inbuttons = current.buttons = true;
      m.buttons.push_back({{m.rows.size() - 1, current.text.size()}, ""});
      inlabel = true;
      continue;
    }
    if (current.text.size() >= rowlimit) continue;
    if (c == '@') {
      m.fields.push_back({m.rows.size() - 1, current.text.size()});
      c = ' ';
    }
    current.text.push_back(c);
    // A label is what follows its "[" on the same row; the rest of a label
    // carried over a row end is drawn with that row only.
    if (inlabel) m.buttons.back().label.push_back(c);
  }
  return m;
}

}  // namespace engine::dialogmarkup
