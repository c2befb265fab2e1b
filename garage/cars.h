// Car lists (ids, filters, group references and comma lists of
// them) and the moving of cars between the game and the garage directory.
#pragma once

#include <string>

namespace garage {

enum moveresult : int {
  moved = 0,
  notfound = 1,   // the car or the group
  somefailed = 2, // some cars of several
  locked = 3,
  movefailed = 4  // the car's files stayed where they were; the reason is printed
};

inline constexpr int parkdirection = 0;  // any other value retrieves

// A comma list of lower-case car ids, possibly empty.
std::string resolvecars(const std::string& carlist);

int movecar(const std::string& carlist, int direction);

}  // namespace garage
