// The packed-file decoder on any bytes: in place in a block laid out as the
// loader lays it out, and each pass kind alone into a small area. Nothing
// may be read or written outside the spans.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/packedfile.h"

namespace pf = engine::packedfile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < pf::headbytes || size > (1u << 20)) return 0;
  const std::vector<uint8_t> file(data, data + size);
  const uint32_t finalsize = pf::unpackedsize(file);
  const uint32_t room = ((finalsize + 15) & ~15u) + 64;
  const uint32_t filebytes = static_cast<uint32_t>((size + 15) & ~size_t{15});
  if (room <= (1u << 21) && filebytes <= room) {
    std::vector<uint8_t> area(room, 0);
    std::copy(file.begin(), file.end(), area.begin() + (room - filebytes));
    pf::unpack(area, room - filebytes, filebytes);
  }
  std::vector<uint8_t> small(4096);
  pf::runlengthpass(file, small);
  pf::huffmanpass(file, small);
  return 0;
}
