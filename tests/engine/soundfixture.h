// What the sound tests share: a game folder with the recording driver's
// ".drv" file, small sound files put together by hand in memory blocks, and
// the driver's calls read back as text, tick by tick.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/memory.h"
#include "engine/music.h"
#include "engine/sequencer.h"
#include "engine/sounddriver.h"
#include "engine/soundfiles.h"
#include "engine/voices.h"
#include "platform/sound/drivers.h"
#include "platform/sound/recording.h"
#include "tests/engine-files/fixture.h"

namespace soundtest {

using bytes = std::vector<uint8_t>;
using named = std::vector<std::pair<std::string, bytes>>;
namespace ins = pc::sound::instrument;

inline void put32(bytes& b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
}
inline void putname(bytes& b, const std::string& name) {
  for (size_t k = 0; k < 4; ++k) b.push_back(k < name.size() ? static_cast<uint8_t>(name[k]) : 0);
}

// A resource directory: size, count, names, offsets, data.
inline bytes directory(const named& entries) {
  bytes data, out;
  std::vector<uint32_t> offsets;
  for (const auto& [name, body] : entries) {
    offsets.push_back(static_cast<uint32_t>(data.size()));
    data.insert(data.end(), body.begin(), body.end());
  }
  put32(out, static_cast<uint32_t>(6 + 8 * entries.size() + data.size()));
  out.push_back(static_cast<uint8_t>(entries.size()));
  out.push_back(static_cast<uint8_t>(entries.size() >> 8));
  for (const auto& e : entries) putname(out, e.first);
  for (uint32_t o : offsets) put32(out, o);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// An entry's data: its length word, then the bytes.
inline bytes withlength(const bytes& body) {
  bytes out;
  put32(out, static_cast<uint32_t>(body.size() + 4));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A "hdr1" header: song byte, prepared 0, the instrument names, the tracks.
inline bytes header(const std::vector<std::string>& instruments, const std::vector<std::string>& tracks,
                    uint8_t songbyte = 0) {
  bytes body{songbyte, 0, static_cast<uint8_t>(instruments.size())};
  for (const auto& i : instruments) putname(body, i);
  body.push_back(static_cast<uint8_t>(tracks.size()));
  for (const auto& t : tracks) {
    putname(body, t);
    body.push_back(0);
  }
  return withlength(body);
}

// A sound entry: the header and the tracks (event bytes, length added).
inline bytes soundentry(const bytes& hdr, const named& tracks) {
  named entries{{"hdr1", hdr}};
  for (const auto& [name, events] : tracks) entries.emplace_back(name, withlength(events));
  return directory(entries);
}

// An instrument: full level at once, held while the note lasts, released
// in `release` steps; voice mask all voices.
struct instrumentshape {
  int16_t start = 4096, peak = 4096, attack = 4096, decay = 0, sustain = 4096, release = 4096;
  uint8_t kind = 0;
  int8_t transpose = 0;
  uint16_t mask = 0xFFFF;
  uint8_t midichannel = 255;
};
inline bytes instrument(const instrumentshape& s) {
  bytes b(ins::gamebytes, 0);
  auto set16 = [&](uint32_t at, int v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  set16(ins::length, ins::gamebytes);
  b[ins::kind] = s.kind;
  set16(ins::voicemask, s.mask);
  b[ins::transpose] = static_cast<uint8_t>(s.transpose);
  set16(ins::startlevel, s.start);
  set16(ins::peaklevel, s.peak);
  set16(ins::attackstep, s.attack);
  set16(ins::decaystep, s.decay);
  set16(ins::sustainlevel, s.sustain);
  set16(ins::releasestep, s.release);
  b[ins::midichannel] = s.midichannel;
  return b;
}

class SoundFolder : public filestest::GameFolder {
 protected:
  SoundFolder() {
    put("rec1.drv", pc::sound::driverfile("rec1"));
    pc::sound::recording::calls().clear();
    pc::sound::recording::setinitresult(8);
  }
  ~SoundFolder() override { engine::sound::unloadsounddriver(); }

  void loaddriver(uint8_t result = 8) {
    pc::sound::recording::setinitresult(result);
    ASSERT_EQ(engine::sound::loadsounddriver("rec1", 0, 0), 0);
    pc::sound::recording::calls().clear();
  }

  // The bytes in a memory block named as a file would be.
  static pc::farptr place(const char* name, const bytes& data) {
    pc::farptr block = engine::memory::reservebytes(name, static_cast<uint32_t>(data.size()));
    pc::write(block, data.data(), static_cast<uint32_t>(data.size()));
    return block;
  }

  // A bank with the instruments, and one sound file with the entries,
  // prepared; returns the header of `entry`.
  pc::farptr prepare(const named& instruments, const named& entries, const char* entry) {
    bank = place("test.vce", directory(instruments));
    file = place("test.sng", directory(entries));
    return engine::sound::preparesound(file, bank, entry);
  }

  // The calls since the last look, as text, and forgotten.
  static std::vector<std::string> calls() {
    std::vector<std::string> text;
    for (const auto& c : pc::sound::recording::calls())
      text.push_back(pc::sound::recording::describe(c, engine::sound::voicerecords()));
    pc::sound::recording::calls().clear();
    return text;
  }
  // The calls of one tick, leaving out the voice updates and the end of tick
  // that every tick makes.
  static std::vector<std::string> tick() {
    engine::sound::soundtick();
    std::vector<std::string> text;
    for (const auto& line : calls())
      if (line.rfind("39 ", 0) != 0 && line.rfind("48 ", 0) != 0) text.push_back(line);
    return text;
  }

  pc::farptr bank, file;
};

}  // namespace soundtest
