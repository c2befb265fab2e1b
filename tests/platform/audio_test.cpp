// The machine's sound: the speaker's square wave as the port writes make it,
// the FM chip's output, and the WAV file a headless run writes.
#include <cmath>
#include <fstream>
#include <vector>

#include "platform/audio.h"
#include "tests/platform/fixture.h"

namespace {

class audiotest : public machinetest {
 protected:
  // Lets virtual time run to `seconds` after boot, mixing on the way.
  static void runto(double seconds) {
    const uint64_t end = static_cast<uint64_t>(seconds * pc::timerinputhz);
    while (pc::clockticks() < end) pc::idle();
    pc::flushaudio();
  }
  static void speakercount(uint16_t count) {
    pc::outb(0x43, 0xB6);
    pc::outb(0x42, static_cast<uint8_t>(count));
    pc::outb(0x42, static_cast<uint8_t>(count >> 8));
  }
  static void gate(uint8_t bits) { pc::outb(0x61, static_cast<uint8_t>((pc::inb(0x61) & 0xFC) | bits)); }
};

// Rising zero crossings a second in the samples.
double frequency(const std::vector<int16_t>& s) {
  int rising = 0;
  for (size_t i = 1; i < s.size(); ++i) rising += s[i - 1] < 0 && s[i] >= 0;
  return rising * double{pc::audiorate} / static_cast<double>(s.size());
}

double loudness(const std::vector<int16_t>& s) {
  double sum = 0;
  for (int16_t v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

// The last part of the capture, past the filters' settling.
std::vector<int16_t> tail(std::vector<int16_t> s, size_t n) {
  return s.size() > n ? std::vector<int16_t>(s.end() - static_cast<long>(n), s.end()) : s;
}

struct speakercase {
  const char* what;
  uint16_t count;
  uint8_t gatebits;
  double hz;  // 0 for silence
};
class speakercases : public audiotest, public ::testing::WithParamInterface<speakercase> {};

TEST_P(speakercases, SoundAsThePortsSay) {
  const speakercase& c = GetParam();
  pc::captureaudio(true);
  speakercount(c.count);
  gate(c.gatebits);
  runto(0.5);
  const std::vector<int16_t> heard = tail(pc::takeaudio(), pc::audiorate / 4);
  if (c.hz == 0) {
    EXPECT_LT(loudness(heard), 330) << c.what;  // below 1% of full scale
  } else {
    EXPECT_GT(loudness(heard), 3000) << c.what;
    EXPECT_NEAR(frequency(heard), c.hz, c.hz * 0.02 + 4) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Gates, speakercases,
    ::testing::Values(speakercase{"gate and data on: the square wave", 2712, 3, 440.0},
                      speakercase{"a low note", 9121, 3, 130.8},
                      speakercase{"gate off: the output stays high, the cone still", 2712, 2, 0},
                      speakercase{"data off: nothing reaches the speaker", 2712, 1, 0},
                      speakercase{"a count too high to hear averages out", 20, 3, 0}));

TEST_F(audiotest, ANewCountChangesThePitchWhereItWasWritten) {
  pc::captureaudio(true);
  speakercount(2712);
  gate(3);
  runto(0.4);
  const std::vector<int16_t> before = pc::takeaudio();
  speakercount(1356);
  runto(0.8);
  const std::vector<int16_t> after = pc::takeaudio();
  EXPECT_NEAR(frequency(tail(before, 8000)), 440, 10);
  EXPECT_NEAR(frequency(after), 880, 15);
}

TEST_F(audiotest, ACountRewrittenWhileTheWaveRunsKeepsItsPhase) {
  // A driver gliding a low tone writes its count every tick, without the
  // mode byte: each new count waits for the end of the half-wave.
  pc::outb(0x43, 0x36);  // the timer at 100 Hz, so time runs in ticks
  pc::outb(0x40, 11932 & 0xFF);
  pc::outb(0x40, 11932 >> 8);
  pc::captureaudio(true);
  speakercount(19886);  // 60 Hz, a wave longer than a tick
  gate(3);
  for (int tick = 1; tick <= 50; ++tick) {
    runto(tick / 100.0);
    const uint16_t count = tick % 2 ? 19880 : 19886;
    pc::outb(0x42, static_cast<uint8_t>(count));
    pc::outb(0x42, static_cast<uint8_t>(count >> 8));
  }
  const auto heard = tail(pc::takeaudio(), pc::audiorate / 4);
  EXPECT_GT(loudness(heard), 3000);
  EXPECT_NEAR(frequency(heard), 60, 4);
}

TEST_F(audiotest, NothingIsMixedWhileNobodyListens) {
  speakercount(2712);
  gate(3);
  runto(0.2);
  pc::captureaudio(true);
  EXPECT_TRUE(pc::takeaudio().empty());
}

TEST_F(audiotest, TheFmChipPlaysATone) {
  pc::captureaudio(true);
  auto reg = [](uint8_t r, uint8_t v) {
    pc::outb(0x388, r);
    pc::outb(0x389, v);
  };
  // A plain sine on voice 0: modulator silent, carrier loud and sustained.
  reg(0x20, 0x01), reg(0x23, 0x21), reg(0x40, 0x3F), reg(0x43, 0x00);
  reg(0x60, 0xF0), reg(0x63, 0xF0), reg(0x80, 0x00), reg(0x83, 0x00), reg(0xC0, 0x01);
  reg(0xA0, 0x41), reg(0xB0, 0x32);  // block 4, number 577: about 440 Hz, key on
  runto(0.5);
  const std::vector<int16_t> heard = tail(pc::takeaudio(), pc::audiorate / 4);
  EXPECT_GT(loudness(heard), 500);
  EXPECT_NEAR(frequency(heard), 440, 15);
}

TEST_F(audiotest, AHeadlessRunWritesItsSoundAsAWavFile) {
  const std::filesystem::path wav = folder / "out.wav";
  pc::machineoptions options;
  options.wav = wav;
  boot(options);
  speakercount(2712);
  gate(3);
  runto(1.0);
  booted.reset();  // the machine's end closes the file
  std::ifstream in(wav, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(b.size(), 44u);
  auto u32 = [&](size_t at) { return uint32_t{b[at]} | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24; };
  auto u16 = [&](size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); };
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(u32(4), b.size() - 8);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u16(20), 1);   // PCM
  EXPECT_EQ(u16(22), 1);   // mono
  EXPECT_EQ(u32(24), pc::audiorate);
  EXPECT_EQ(u16(34), 16);  // bits
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(u32(40), b.size() - 44);
  EXPECT_NEAR((b.size() - 44) / 2.0, pc::audiorate, pc::audiorate * 0.06);  // a second, to the last timer tick
}

}  // namespace
