// Sound files put together by hand for tests, benchmarks and fuzz targets:
// resource directories, "hdr1" headers, tracks of raw event bytes and
// instruments of a few settings, and a memory block to hold them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/memory.h"
#include "platform/memory.h"
#include "platform/sounddriver.h"

namespace testsupport::soundfiles {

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
  bool vibrato = false;  // a slow vibrato for ever, unless the next say otherwise
  uint8_t pitchinterval = 1, pitchmode = 3;
  uint16_t pitchdelay = 0, pitchduration = 0x7FFF, pitchdepth = 20;
  int16_t pitchstep = 4;
  bool cycle = false;  // an arpeggio for ever, unless the next say otherwise
  uint8_t valueinterval = 2;
  uint16_t valuedelay = 0, valueduration = 0x7FFF;
  uint8_t values[8] = {0, 4, 8, 0, 4, 8, 0, 4};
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
  if (s.vibrato) {
    b[ins::pitchon] = 1;
    b[ins::pitchinterval] = s.pitchinterval;
    set16(ins::pitchdelay, s.pitchdelay);
    set16(ins::pitchduration, s.pitchduration);
    set16(ins::pitchdepth, s.pitchdepth);
    set16(ins::pitchstep, s.pitchstep);
    b[ins::pitchmode] = s.pitchmode;
  }
  if (s.cycle) {
    b[ins::valueon] = 1;
    set16(ins::valuedelay, s.valuedelay);
    set16(ins::valueduration, s.valueduration);
    b[ins::valueinterval] = s.valueinterval;
    for (uint8_t k = 0; k < 8; ++k) b[ins::valuetable + k] = s.values[k];
  }
  return b;
}

// The bytes in a memory block named as a file would be.
inline pc::farptr place(const char* name, const bytes& data) {
  pc::farptr block = engine::memory::reservebytes(name, static_cast<uint32_t>(data.size()));
  pc::write(block, data.data(), static_cast<uint32_t>(data.size()));
  return block;
}

}  // namespace testsupport::soundfiles
