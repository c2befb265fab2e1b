// Booting machines and choosing the current one.
#include "platform/machine.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "platform/machinestate.h"
#include "platform/modulestate.h"

namespace pc {
namespace {

// Builds machines and keeps one pointer to the current one, which changes together with the base
// address the memory accessors use. Booting picks the host and the sound outputs before it runs
// the BIOS, video and DOS set-up, and leaves the earlier machine current. Scoped owners then
// switch to their machine and switch back at the end, while code that runs with none gets a
// default machine on demand.
machine* active = nullptr;

// The accessors of memory.h reach the current machine's memory directly.
void makeactive(machine* m) {
  active = m;
  detail::currentmemory = m ? m->memory->data() : nullptr;
}

std::unique_ptr<machine> boot(const machineoptions& options) {
  auto m = std::make_unique<machine>();
  m->options = options;
  // Memory from calloc must go back through free, which is what the pointer's deleter calls.
  m->memory.reset(static_cast<std::array<uint8_t, memorysize>*>(std::calloc(1, memorysize)));
  if (!m->memory) throw std::bad_alloc();
  m->dos.gamedir = options.gamedir.empty() ? std::filesystem::current_path() : options.gamedir;
  if (options.backend == backendkind::sdl) {
    m->host = makesdl(*m);
    if (!m->host) std::fputs("vortag: no display can be opened, running headless\n", stderr);
  }
  // Serves both a headless request and an SDL host that could not open.
  if (!m->host) m->host = makeheadless(*m);
  if (!options.wav.empty()) {
    m->audio.wav = std::make_unique<wavwriter>(options.wav);
    if (!m->audio.wav->ok()) throw std::runtime_error("cannot write the sound file " + options.wav.string());
  }
  if (m->host->realtime()) m->audio.device = makesdlaudio();
  machine* previous = active;
  makeactive(m.get());  // the devices' boot code writes through pc::ram()
  bootbios(*m);
  bootvideo(*m);
  bootdos(*m);
  makeactive(previous);
  return m;
}

}  // namespace

// boot() has restored the earlier machine by the time previous copies the pointer.
scopedmachine::scopedmachine(const machineoptions& options) : owned(boot(options)), previous(active) {
  resetmodulestates();
  makeactive(owned.get());
}

scopedmachine::~scopedmachine() {
  // Both need the machine whole, so they run before the members are destroyed.
  flushmirror(*owned);
  audioclose(*owned);
  // If another machine was made current meanwhile, it stays so.
  if (active == owned.get()) makeactive(previous);
}

void scopedmachine::makecurrent() { makeactive(owned.get()); }

machine& current() {
  if (!active) {
    static std::unique_ptr<machine> fallback;
    // Assigned, not initialised once, so a fresh default boots whenever no machine is current.
    fallback = boot({});
    makeactive(fallback.get());
  }
  return *active;
}

machineoptions optionsfromenvironment() {
  machineoptions options;
  const char* backend = std::getenv("VORTAG_BACKEND");
  // Without the variable a program gets a window, although machineoptions itself defaults to
  // headless.
  std::string name = backend ? backend : "sdl";
  if (name != "sdl" && name != "headless")
    throw std::runtime_error("VORTAG_BACKEND must be sdl or headless, not \"" + name + "\"");
  options.backend = name == "headless" ? backendkind::headless : backendkind::sdl;
  if (const char* script = std::getenv("VORTAG_SCRIPT")) options.script = script;
  if (const char* shots = std::getenv("VORTAG_SHOTS")) options.shots = shots;
  if (const char* wav = std::getenv("VORTAG_WAV")) options.wav = wav;
  return options;
}

uint32_t biosticks() {
  safepoint();
  return peek32(farptr(biosdata, bda::ticks));
}

uint64_t clockticks() { return current().host->now(); }

}  // namespace pc
