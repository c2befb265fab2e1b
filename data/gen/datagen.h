// The data generator: each writer turns sources from data/src into files of
// the game folder, in the game's own formats. Output is reproducible: the same
// sources give the same bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace datagen {

using bytes = std::vector<uint8_t>;

struct context {
  std::filesystem::path sources;  // data/src
  std::filesystem::path output;   // the game folder
};

// Registers a writer; writers run in order of `rank`, then name.
struct writer {
  writer(std::string name, int rank, std::function<void(const context&)> run);
};

bytes readfile(const std::filesystem::path& path);
std::string readtext(const std::filesystem::path& path);
void writefile(const context& c, const std::string& name, const bytes& data);
// The ".txt" files of a folder, sorted by name.
std::vector<std::filesystem::path> textsources(const std::filesystem::path& folder);

void putle16(bytes& b, uint16_t v);
void putle32(bytes& b, uint32_t v);
// Overwrites the two bytes at `at`.
void setle16(bytes& b, size_t at, uint16_t v);

// The font symbols beyond printable ASCII: the glyph name a font source
// gives each, and the character that stands for it in the text sources.
struct symbol {
  const char* name;
  const char* text;  // UTF-8
  uint8_t code;
};
inline constexpr symbol symbols[] = {{"uparrow", "\u2191", 0x18}, {"downarrow", "\u2193", 0x19}};

// Ends the generator with a message naming the source and line.
[[noreturn]] void fail(const std::string& message);

// The whole number at the start of `value`; fails naming `where` if none.
int number(const std::string& value, const std::string& where);

}  // namespace datagen
