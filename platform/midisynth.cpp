// A General MIDI synthesizer behind an MPU-401 in UART mode at ports 330h
// (data) and 331h (status and commands). The synthesizer is FluidSynth with
// a General MIDI soundfont, loaded at run time on the first use of the port:
// the library pulls in display and sound-server libraries that a headless
// start-up must not load. Without it the port answers as if no card were
// there, and the MIDI driver does not start.
#include <dlfcn.h>
#include <fluidsynth.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <vector>

#include "platform/machinestate.h"

namespace pc {
namespace {

constexpr const char* library = "libfluidsynth.so.3";
constexpr const char* defaultsoundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr float basegain = 0.45f;
constexpr size_t piece = 256;
constexpr uint8_t acknowledge = 0xFE;
constexpr uint8_t nodata = 0x80;  // status bit 7: nothing to read

std::filesystem::path soundfont() {
  const char* chosen = std::getenv("VORTAG_SOUNDFONT");
  return chosen && *chosen ? chosen : defaultsoundfont;
}

// The functions of the library that the synthesizer uses.
struct fluidlibrary {
  void* handle = nullptr;
  decltype(&new_fluid_settings) newsettings;
  decltype(&delete_fluid_settings) deletesettings;
  decltype(&fluid_settings_setnum) setnum;
  decltype(&fluid_settings_setint) setint;
  decltype(&new_fluid_synth) newsynth;
  decltype(&delete_fluid_synth) deletesynth;
  decltype(&fluid_synth_sfload) sfload;
  decltype(&fluid_synth_noteon) noteon;
  decltype(&fluid_synth_noteoff) noteoff;
  decltype(&fluid_synth_cc) cc;
  decltype(&fluid_synth_program_change) program;
  decltype(&fluid_synth_pitch_bend) bend;
  decltype(&fluid_synth_set_gain) setgain;
  decltype(&fluid_synth_write_float) writefloat;
  decltype(&fluid_set_log_function) setlog;

  template <typename F>
  bool find(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(handle, name));
    return f != nullptr;
  }
  bool load() {
    handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    return find(newsettings, "new_fluid_settings") && find(deletesettings, "delete_fluid_settings") &&
           find(setnum, "fluid_settings_setnum") && find(setint, "fluid_settings_setint") &&
           find(newsynth, "new_fluid_synth") && find(deletesynth, "delete_fluid_synth") &&
           find(sfload, "fluid_synth_sfload") && find(noteon, "fluid_synth_noteon") &&
           find(noteoff, "fluid_synth_noteoff") && find(cc, "fluid_synth_cc") &&
           find(program, "fluid_synth_program_change") && find(bend, "fluid_synth_pitch_bend") &&
           find(setgain, "fluid_synth_set_gain") && find(writefloat, "fluid_synth_write_float") &&
           find(setlog, "fluid_set_log_function");
  }
};

// Loaded once per process: the library stays for the program's life.
fluidlibrary* fluid() {
  static fluidlibrary f;
  static bool loaded = f.load();
  return loaded ? &f : nullptr;
}

class midichip : public soundchip {
 public:
  bool start() {
    fluidlibrary* f = fluid();
    if (!f || !std::filesystem::exists(soundfont())) return false;
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) f->setlog(level, nullptr, nullptr);
    settings = f->newsettings();
    f->setnum(settings, "synth.sample-rate", audiorate);
    f->setint(settings, "synth.cpu-cores", 1);
    f->setint(settings, "synth.reverb.active", 1);
    f->setint(settings, "synth.chorus.active", 1);
    synth = f->newsynth(settings);
    if (!synth || f->sfload(synth, soundfont().c_str(), 1) < 0) return false;
    f->setgain(synth, basegain);
    return true;
  }
  ~midichip() override {
    if (synth) fluid()->deletesynth(synth);
    if (settings) fluid()->deletesettings(settings);
  }

  void render(float* mix, size_t samples) override {
    float left[piece], right[piece];
    while (samples > 0) {
      const size_t n = std::min(samples, piece);
      fluid()->writefloat(synth, static_cast<int>(n), left, 0, 1, right, 0, 1);
      for (size_t i = 0; i < n; ++i) mix[i] += 0.5f * (left[i] + right[i]);
      mix += n;
      samples -= n;
    }
  }

  // One byte from the port: running status, System Exclusive to its end.
  void receive(machine& m, uint8_t byte) {
    if (byte >= 0xF8) return;  // real-time bytes
    if (byte == 0xF0) {
      sysex.assign(1, byte);
      return;
    }
    if (!sysex.empty()) {
      sysex.push_back(byte);
      if (byte == 0xF7) {
        systemexclusive(m);
        sysex.clear();
      }
      return;
    }
    if (byte & 0x80) {
      status = byte;
      data.clear();
      return;
    }
    if (status == 0) return;
    data.push_back(byte);
    const size_t wanted = (status & 0xE0) == 0xC0 ? 1 : 2;
    if (data.size() < wanted) return;
    audioupdate(m, true);
    message();
    data.clear();
  }

  std::deque<uint8_t> replies;

 private:
  void message() {
    fluidlibrary* f = fluid();
    const int channel = status & 0x0F;
    switch (status & 0xF0) {
      case 0x80: f->noteoff(synth, channel, data[0]); break;
      case 0x90:
        if (data[1] == 0) f->noteoff(synth, channel, data[0]);
        else f->noteon(synth, channel, data[0], data[1]);
        break;
      case 0xB0: f->cc(synth, channel, data[0], data[1]); break;
      case 0xC0: f->program(synth, channel, data[0]); break;
      case 0xE0: f->bend(synth, channel, data[0] | data[1] << 7); break;
      default: break;
    }
  }

  // The Roland master volume (address 10 00 16, 0 to 100) sets the gain.
  void systemexclusive(machine& m) {
    const std::vector<uint8_t> master{0xF0, 0x41, 0x10, 0x16, 0x12, 0x10, 0x00, 0x16};
    if (sysex.size() != 11 || !std::equal(master.begin(), master.end(), sysex.begin())) return;
    audioupdate(m, true);
    fluid()->setgain(synth, basegain * static_cast<float>(std::min<uint8_t>(sysex[8], 100)) / 100.0f);
  }

  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  uint8_t status = 0;
  std::vector<uint8_t> data, sysex;
};

midichip* synthesizer(machine& m) {
  audiostate& a = m.audio;
  if (!a.midichecked) {
    a.midichecked = true;
    auto chip = std::make_unique<midichip>();
    if (chip->start()) a.midi = std::move(chip);
  }
  return static_cast<midichip*>(a.midi.get());
}

}  // namespace

bool midisynthavailable() { return fluid() != nullptr && std::filesystem::exists(soundfont()); }

uint8_t midiin(machine& m, uint16_t port) {
  midichip* chip = synthesizer(m);
  if (!chip) return 0xFF;
  if (port == 0x331) return chip->replies.empty() ? nodata : 0;
  if (chip->replies.empty()) return 0xFF;
  const uint8_t reply = chip->replies.front();
  chip->replies.pop_front();
  return reply;
}

void midiout(machine& m, uint16_t port, uint8_t value) {
  midichip* chip = synthesizer(m);
  if (!chip) return;
  if (port == 0x331) {
    if (value == 0xFF || value == 0x3F) chip->replies.push_back(acknowledge);  // reset, UART mode
    return;
  }
  chip->receive(m, value);
}

}  // namespace pc
