// Writes resource files: a directory of items named by four-character keys
// (blank-padded), then the items' data. Texts are items whose key is the
// language letter and three characters, holding a NUL-terminated text in the
// dialog mark-up ("]" ends a line, "}" ends it with a half line, "@" is an
// input field, "[" starts a button label).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "datagen.h"

namespace datagen::resources {

constexpr char language = 'e';

struct item {
  std::string key;  // 1 to 4 characters
  bytes data;
};

bytes resourcedir(const std::vector<item>& items);

// A text source: "== key" starts an item, its text lines follow and are
// joined without their line ends, and "##" starts a comment line. A key of
// three characters names a text (the language letter is put in front), one
// of four characters an item of that name.
std::vector<item> readtexts(const std::filesystem::path& source);

}  // namespace datagen::resources
