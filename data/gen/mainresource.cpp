// The main resource: the game's dialog and menu texts, shipped packed as
// "main.pre" (a Huffman pass over a run-length pass with sequences), as the
// game finds its resource files in either form.
#include "packer.h"
#include "resources.h"

namespace datagen {
namespace {

void writemain(const context& c) {
  // Every source of the folder: each part of the game keeps its own texts.
  std::vector<resources::item> items;
  for (const auto& source : textsources(c.sources / "main")) {
    std::vector<resources::item> more = resources::readtexts(source);
    items.insert(items.end(), more.begin(), more.end());
  }
  const bytes directory = resources::resourcedir(items);
  writefile(c, packer::packedname("main.res"),
            packer::pack(directory, {packer::pass::runlengthsequences, packer::pass::huffman}));
}

const writer mainresource("main resource", 10, writemain);

}  // namespace
}  // namespace datagen
