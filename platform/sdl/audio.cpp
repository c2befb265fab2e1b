// The host's sound device through SDL: the game's thread puts the mixed
// samples into a ring, SDL's audio thread takes them out. Neither waits for
// the other: a full ring drops new samples, an empty one plays silence and
// first lets a little sound gather again, so short stalls are not heard as
// crackle.
#include <array>
#include <atomic>
#include <cstdio>

#include "platform/machinestate.h"
#include "platform/sdl/library.h"

namespace pc {
namespace {

constexpr size_t ringsize = 1 << 15;        // samples, about 0.7 s
constexpr size_t cushion = audiorate / 20;  // 50 ms gathered before playing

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

  void play(const int16_t* samples, size_t count) override {
    size_t head = written.load(std::memory_order_relaxed);
    const size_t tail = taken.load(std::memory_order_acquire);
    for (size_t i = 0; i < count && head - tail < ringsize; ++i, ++head) ring[head % ringsize] = samples[i];
    written.store(head, std::memory_order_release);
  }

 private:
  static void callback(void* self, Uint8* stream, int bytes) {
    static_cast<sdlaudio*>(self)->fill(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / 2);
  }

  void fill(int16_t* out, size_t count) {
    size_t tail = taken.load(std::memory_order_relaxed);
    const size_t head = written.load(std::memory_order_acquire);
    if (gathering && head - tail >= cushion) gathering = false;
    size_t i = 0;
    for (; !gathering && i < count && tail < head; ++i, ++tail) out[i] = ring[tail % ringsize];
    if (i < count) gathering = true;
    for (; i < count; ++i) out[i] = 0;
    taken.store(tail, std::memory_order_release);
  }

  const sdl::library& lib;
  SDL_AudioDeviceID device = 0;
  std::array<int16_t, ringsize> ring{};
  std::atomic<size_t> written{0}, taken{0};
  bool gathering = true;  // only the audio thread touches it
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
