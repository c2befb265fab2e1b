// Track and replay files of any content, as the editor reads them and writes
// its track back: a replay keeps its header and input log, a track file what
// lies beyond the track, and what is refused is left as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "editor/trackfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarvel::trackfile;
  const std::vector<uint8_t> original(data, data + size);
  for (bool replay : {true, false}) {
    trackbytes track{};
    bool found = findtrack(original, replay, track).empty();
    if (found) {
      decodemap(track);
      if (encodemap() != track) __builtin_trap();
    }
    std::vector<uint8_t> file = original;
    bool placed = placetrack(file, replay, track).empty();
    if (found && (!placed || file != original)) __builtin_trap();  // its own track back: no change
    if (!placed && file != original) __builtin_trap();
    if (placed && file.size() < std::max(original.size(), tracksize)) __builtin_trap();
  }
  return 0;
}
