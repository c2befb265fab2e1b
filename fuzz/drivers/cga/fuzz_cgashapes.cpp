// Random shape files through the CGA build's loader (each form of its list:
// its own ones as they are, the 256-colour and four-plane ones converted),
// the packer and the generic loader, then drawn clipped everywhere.
#include <iterator>

#include "drivers/cga/cga.h"
#include "fuzz/support/multipixelshapes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const extensions[] = {".PCS", ".CSH", ".PVS", ".XVS", ".VSH", ".PES", ".ESH", ".DAT"};
  return fuzzsupport::multipixelshapes(data, size, cga::select, extensions, static_cast<int>(std::size(extensions)));
}
