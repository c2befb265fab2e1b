// The list of the pieces that the editors show: data/src/editor/tiles.txt
// gives each tile code 1 to 181 the look its picture is painted in and the
// name the editors show.
#pragma once

#include <map>
#include <string>

#include "datagen.h"

namespace datagen::tilelist {

struct tile {
  std::string look, name;
};

// Every code 1 to 181, or the generator stops naming the line at fault.
std::map<int, tile> readtiles(const context& c);

}  // namespace datagen::tilelist
