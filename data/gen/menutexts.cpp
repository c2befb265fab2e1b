// The texts of the menus and screens: each resource is a folder of text
// sources in data/src (every part of the game keeps its own file there),
// written as one resource file of that name.
#include "resources.h"

namespace datagen {
namespace {

void writetexts(const context& c, const std::string& name) {
  std::vector<resources::item> items;
  for (const auto& source : textsources(c.sources / name)) {
    std::vector<resources::item> more = resources::readtexts(source);
    for (const auto& item : more)
      for (const auto& earlier : items)
        if (earlier.key == item.key) fail(source.string() + ": the key \"" + item.key + "\" is in " + name + " twice");
    items.insert(items.end(), more.begin(), more.end());
  }
  if (items.empty()) fail(name + ": no texts in data/src/" + name);
  writefile(c, name + ".res", resources::resourcedir(items));
}

// "misc": the options, the selection screens and the results; "cred": the
// credits of the title sequence.
const writer menutexts("menu texts", 12, [](const context& c) {
  for (const char* name : {"misc", "cred"}) writetexts(c, name);
});

}  // namespace
}  // namespace datagen
