// Random replay files through the replay check: every image is either
// refused with a message or one whose every field the race can use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "race/replayfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace race::replayfile;
  std::span<const uint8_t> image(data, size);
  if (checkreplay(image) != nullptr) return 0;
  uint16_t ticks = static_cast<uint16_t>(data[24] | (data[25] << 8));
  if (size != logoffset + ticks || ticks > maxticks) std::abort();
  return 0;
}
