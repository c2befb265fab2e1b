// The mixer: on the machine's clock it asks every sound chip for the samples
// due, filters the sum as a small speaker cabinet would and hands it to the
// host's sound device, the WAV file and a test's capture.
#include <algorithm>
#include <cmath>

#include "platform/machinestate.h"

namespace pc {
namespace {

constexpr size_t chunk = 256;         // samples mixed at a time
constexpr size_t smallest = 64;       // below this a safe point leaves mixing for later
constexpr float highpasskeep = 0.995f;  // takes the speaker's DC away
constexpr float lowpassshare = 0.65f;

uint64_t sampleat(uint64_t clock) { return clock * audiorate / timerinputhz; }

int16_t tosample(float v) {
  return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

bool heard(const machine& m) { return m.audio.wav || m.audio.device || m.audio.capturing; }

void mix(machine& m, size_t n) {
  audiostate& a = m.audio;
  float buffer[chunk] = {};
  speakerrender(m, buffer, n);
  if (a.fm) a.fm->render(buffer, n);
  if (a.midi) a.midi->render(buffer, n);
  int16_t out[chunk];
  for (size_t i = 0; i < n; ++i) {
    a.highpass = highpasskeep * (a.highpass + buffer[i] - a.lastinput);
    a.lastinput = buffer[i];
    a.lowpass += lowpassshare * (a.highpass - a.lowpass);
    out[i] = tosample(a.lowpass);
  }
  if (a.wav) a.wav->write(out, n);
  if (a.device) a.device->play(out, n);
  if (a.capturing) a.captured.insert(a.captured.end(), out, out + n);
  a.rendered += n;
}

}  // namespace

void audioupdate(machine& m, bool now) {
  audiostate& a = m.audio;
  const uint64_t due = sampleat(m.host->now());
  if (due <= a.rendered) return;
  if (!heard(m)) {
    a.rendered = due;  // nobody listens: the chips are not worth running
    return;
  }
  if (!now && due - a.rendered < smallest) return;
  while (a.rendered < due) mix(m, static_cast<size_t>(std::min<uint64_t>(due - a.rendered, chunk)));
}

void audioclose(machine& m) {
  audioupdate(m, true);
  m.audio.wav.reset();
  m.audio.device.reset();
}

void captureaudio(bool on) {
  machine& m = current();
  audioupdate(m, true);
  m.audio.capturing = on;
  m.audio.captured.clear();
}

std::vector<int16_t> takeaudio() {
  machine& m = current();
  audioupdate(m, true);
  return std::move(m.audio.captured);
}

void flushaudio() { audioupdate(current(), true); }

}  // namespace pc
