#include "platform/modulestate.h"

#include <vector>

namespace pc {
namespace {

struct registered {
  void* record;
  void (*reset)(void*);
};

// Filled while the program's globals are constructed, so it is made on
// first use.
std::vector<registered>& records() {
  static std::vector<registered> all;
  return all;
}

}  // namespace

void registermodulestate(void* record, void (*reset)(void*)) { records().push_back({record, reset}); }

void resetmodulestates() {
  for (const registered& r : records()) r.reset(r.record);
}

}  // namespace pc
