// The game's fonts as their sources draw them: each glyph a list of rows of
// '.' and '#', read by the font writer and by the pictures that letter
// their texts in the game's own fonts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace datagen {

struct fontsource {
  std::string file;
  int height = 0, lineheight = 0, advance = 0, spacing = 0;
  bool proportional = false;
  std::map<uint8_t, std::vector<std::string>> glyphs;
  std::map<uint8_t, uint8_t> aliases;
};

// One of data/src/fonts; a bad line ends the generator naming it.
fontsource readfont(const std::filesystem::path& path);

}  // namespace datagen
