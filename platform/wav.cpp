// WAV files of the machine's sound: 16-bit mono PCM at the mixer's rate.
#include "platform/audio.h"

#include <algorithm>
#include <array>

namespace pc {
namespace {

constexpr uint32_t headerbytes = 44;

void put16(std::array<uint8_t, headerbytes>& h, size_t at, uint16_t v) {
  h[at] = static_cast<uint8_t>(v);
  h[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(std::array<uint8_t, headerbytes>& h, size_t at, uint32_t v) {
  put16(h, at, static_cast<uint16_t>(v));
  put16(h, at + 2, static_cast<uint16_t>(v >> 16));
}

std::array<uint8_t, headerbytes> header(uint32_t samples) {
  std::array<uint8_t, headerbytes> h{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                                     'f', 'm', 't', ' ', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0,   0,   0,   0,   0, 0, 0, 0, 'd', 'a', 't', 'a'};
  const uint32_t data = samples * 2;
  put32(h, 4, 36 + data);
  put32(h, 16, 16);           // format chunk size
  put16(h, 20, 1);            // PCM
  put16(h, 22, 1);            // mono
  put32(h, 24, audiorate);
  put32(h, 28, audiorate * 2);  // bytes a second
  put16(h, 32, 2);            // bytes a frame
  put16(h, 34, 16);           // bits a sample
  put32(h, 40, data);
  return h;
}

}  // namespace

wavwriter::wavwriter(const std::filesystem::path& path) : file(std::fopen(path.c_str(), "wb")) {
  if (!file) return;
  auto h = header(0);
  std::fwrite(h.data(), 1, h.size(), file);
}

wavwriter::~wavwriter() {
  if (!file) return;
  auto h = header(written);
  std::fseek(file, 0, SEEK_SET);
  std::fwrite(h.data(), 1, h.size(), file);
  std::fclose(file);
}

void wavwriter::write(const int16_t* samples, size_t count) {
  if (!file) return;
  // A WAV file cannot say more than 4 GB; the rest is left out.
  const size_t room = (0xFFFFFFFFu - headerbytes) / 2 - written;
  count = std::min(count, room);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(samples[i]), static_cast<uint8_t>(samples[i] >> 8)};
    std::fwrite(bytes, 1, 2, file);
  }
  written += static_cast<uint32_t>(count);
}

}  // namespace pc
