// The program entry and its ends: boot, run, and the exit code.
#include <cstdio>

#include "platform/machinestate.h"

namespace pc {

// Boots a machine for the length of the program and turns each ending into an exit code: the
// program's own result, the code a programexit carries, or 3 for a memory fault or another
// standard exception. The inner handlers run while the machine still exists; the outer ones also
// cover a boot that throws.
int run(int argc, char** argv, int (*programmain)(int, char**)) {
  try {
    scopedmachine pc(optionsfromenvironment());
    int code;
    try {
      code = programmain(argc, argv);
    } catch (const programexit& end) {
      code = end.code;
    } catch (const memoryfault& fault) {
      std::fflush(stdout);
      std::fprintf(stderr, "\n%s\n", fault.what());
      code = 3;
    }
    std::fflush(stdout);
    return code;
  } catch (const programexit& end) {
    return end.code;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vortag: %s\n", error.what());
    return 3;
  }
}

void abortprogram() {
  machine& m = current();
  for (char c : std::string_view("\nAbnormal program termination\n")) teletype(m, static_cast<uint8_t>(c), 7);
  terminate(3);
}

}  // namespace pc
