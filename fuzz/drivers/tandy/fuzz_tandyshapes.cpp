// Random shape files through the Tandy build's loader (each form of its
// list: its own ones as they are, the 256-colour and four-plane ones
// converted), the packer and the generic loader, then drawn clipped
// everywhere.
#include <iterator>

#include "drivers/tandy/tandy.h"
#include "fuzz/support/multipixelshapes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const extensions[] = {".PTS", ".TSH", ".PVS", ".XVS", ".VSH", ".PES", ".XES", ".ESH", ".DAT"};
  return fuzzsupport::multipixelshapes(data, size, tandy::select, extensions, static_cast<int>(std::size(extensions)));
}
