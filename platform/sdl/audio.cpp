// The host's sound device through SDL: the game's thread puts the mixed
// samples into a ring, SDL's audio thread takes them out, and neither waits
// for the other (platform/audioring.h).
#include <cstdio>

#include "platform/audioring.h"
#include "platform/machinestate.h"
#include "platform/sdl/library.h"

namespace pc {
namespace {

class sdlaudio : public audiosink {
 public:
  explicit sdlaudio(const sdl::library& lib) : lib(lib) {}
  ~sdlaudio() override {
    if (device) lib.CloseAudioDevice(device);
    lib.QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool open() {
    if (lib.InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = static_cast<int>(audiorate);
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = callback;
    want.userdata = this;
    device = lib.OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) return false;
    lib.PauseAudioDevice(device, 0);
    return true;
  }

  void play(const int16_t* samples, size_t count) override { ring.put(samples, count); }

 private:
  static void callback(void* self, Uint8* stream, int bytes) {
    static_cast<sdlaudio*>(self)->ring.take(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / 2);
  }

  const sdl::library& lib;
  SDL_AudioDeviceID device = 0;
  audioring ring;
};

}  // namespace

std::unique_ptr<audiosink> makesdlaudio() {
  const sdl::library* lib = sdl::load();
  auto sink = lib ? std::make_unique<sdlaudio>(*lib) : nullptr;
  if (sink && sink->open()) return sink;
  std::fputs("vortag: no sound device can be opened, playing silently\n", stderr);
  return nullptr;
}

}  // namespace pc
