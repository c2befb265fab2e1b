// The tile catalogue reader on any bytes: refused or taken, and a taken one
// gives names and sizes without reading past its records.
#include <cstddef>
#include <cstdint>
#include <span>

#include "editor/catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarvel::catalogue;
  if (parsecatalogue(std::span(data, size)).empty()) {
    for (int code = 0; code < tilecodes; ++code) {
      (void)tilename(static_cast<uint8_t>(code));
      (void)wide(static_cast<uint8_t>(code));
    }
  }
  return 0;
}
