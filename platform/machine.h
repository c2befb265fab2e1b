// The emulated PC as a whole: which machine is current, how one is booted and
// with which backend (a window on the host, or headless with virtual time and
// scripted input), and the BIOS data area the programs read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/memory.h"

namespace pc {

enum class backendkind { headless, sdl };

struct machine;  // every device's state; one per booted PC

struct machineoptions {
  backendkind backend = backendkind::headless;
  std::filesystem::path gamedir;  // DOS's current folder; empty = host's current directory
  std::string script;             // headless input script file; empty = none
  std::filesystem::path shots;    // where "shot" writes its PNG files; empty = current directory
  std::filesystem::path wav;      // the sound output as a WAV file; empty = none
  bool mirrortext = true;         // copy screen text to the host's standard output
};

// Boots a fresh machine and makes it current for its lifetime; the previous
// machine (if any) becomes current again afterwards. A fresh machine is a
// fresh program: every module's state goes back to its first values
// (platform/modulestate.h). Tests create one each, so no state leaks between
// them.
class scopedmachine {
 public:
  explicit scopedmachine(const machineoptions& options = {});
  ~scopedmachine();
  scopedmachine(const scopedmachine&) = delete;
  scopedmachine& operator=(const scopedmachine&) = delete;
  machine& get() { return *owned; }
  void makecurrent();  // when several machines live side by side

 private:
  std::unique_ptr<machine> owned;
  machine* previous;
};

// The current machine. Code that runs with none booted gets a default
// headless one, created on first use.
machine& current();

// Options taken from the environment: VORTAG_BACKEND, VORTAG_SCRIPT, VORTAG_SHOTS, VORTAG_WAV.
machineoptions optionsfromenvironment();

// Program entry: boots the machine chosen by the environment, runs the
// program, and turns its end (programexit, a memory fault) into an exit code.
int run(int argc, char** argv, int (*programmain)(int, char**));

// The C run time's abort(): its message on standard error, exit code 3.
[[noreturn]] void abortprogram();

// BIOS data area (segment 0040h).
constexpr uint16_t biosdata = 0x0040;
namespace bda {
constexpr uint16_t equipment = 0x10;
constexpr uint16_t keyboardflags = 0x17;
constexpr uint16_t keyboardhead = 0x1A;
constexpr uint16_t keyboardtail = 0x1C;
constexpr uint16_t keyboardbuffer = 0x1E;  // to 003Dh, 16 words
constexpr uint16_t keyboardbufferend = 0x3E;
constexpr uint16_t videomode = 0x49;
constexpr uint16_t columns = 0x4A;
constexpr uint16_t cursor = 0x50;  // page 0: column, row
constexpr uint16_t pagestart = 0x4E;
constexpr uint16_t crtport = 0x63;
constexpr uint16_t ticks = 0x6C;  // dword, counted by the BIOS timer handler
constexpr uint16_t midnight = 0x70;
}  // namespace bda

// The BIOS tick count at 0040:006C. Reading it is a safe point.
uint32_t biosticks();

// Virtual time of a headless machine, in timer input clocks (1193182 Hz).
uint64_t clockticks();
constexpr uint32_t timerinputhz = 1193182;

}  // namespace pc
