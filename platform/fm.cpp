// The FM chip on ports 388h (register index, status) and 389h (data): an
// OPL2 emulator from the distribution's AdPlug library, made on the first
// write so that a machine that never plays FM never runs it.
#include <adplug/emuopl.h>

#include <algorithm>

#include "platform/machinestate.h"

namespace pc {
namespace {

constexpr float gain = 1.0f / 32768.0f;
constexpr size_t piece = 256;

class fmchip : public soundchip {
 public:
  fmchip() : opl(static_cast<int>(audiorate), true, false) { opl.init(); }
  void write(uint8_t reg, uint8_t value) { opl.write(reg, value); }
  void render(float* mix, size_t samples) override {
    short out[piece];
    while (samples > 0) {
      const size_t n = std::min(samples, piece);
      opl.update(out, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) mix[i] += static_cast<float>(out[i]) * gain;
      mix += n;
      samples -= n;
    }
  }

 private:
  CEmuopl opl;
};

}  // namespace

uint8_t fmin(machine&, uint16_t port) {
  return port == 0x388 ? 0x06 : 0xFF;  // status: no timer has run out (the chip's idle value)
}

void fmout(machine& m, uint16_t port, uint8_t value) {
  audiostate& a = m.audio;
  if (port == 0x388) {
    a.fmaddress = value;
    return;
  }
  audioupdate(m, true);
  if (!a.fm) a.fm = std::make_unique<fmchip>();
  static_cast<fmchip&>(*a.fm).write(a.fmaddress, value);
}

}  // namespace pc
