// The machine's sound output: the PC speaker, the FM chip and the MIDI
// synthesizer mixed into one stream of 16-bit mono samples, rendered on the
// machine's clock. In real time the stream goes to the host's sound device
// through a ring that the game never waits on; on virtual time it can be
// written to a WAV file, so a headless run is heard afterwards.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace pc {

constexpr uint32_t audiorate = 44100;

// The samples mixed since the last call, kept while capturing (for tests).
void captureaudio(bool on);
std::vector<int16_t> takeaudio();
// Mixes every sample due up to the machine's clock now.
void flushaudio();

// Whether the General MIDI synthesizer can be had on this host (its
// library and a soundfont); loaded on first use of the MIDI port only.
bool midisynthavailable();

// A WAV file written as samples come: the header's sizes are put right when
// it is closed.
class wavwriter {
 public:
  explicit wavwriter(const std::filesystem::path& path);
  ~wavwriter();
  wavwriter(const wavwriter&) = delete;
  wavwriter& operator=(const wavwriter&) = delete;
  bool ok() const { return file != nullptr; }
  void write(const int16_t* samples, size_t count);

 private:
  std::FILE* file = nullptr;
  uint32_t written = 0;  // samples
};

}  // namespace pc
