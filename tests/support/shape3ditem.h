// 3D shape items made in a test: vertices, primitives with their materials
// and face masks, encoded byte by byte as a 3D shape file stores them, and
// placed in a block of emulated memory.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/fixmath.h"
#include "engine/shapes3d.h"
#include "tests/support/reserve.h"

namespace testsupport {

using bytes3d = std::vector<uint8_t>;

struct shapeprimitive {
  uint8_t type;
  std::vector<uint8_t> indices;
  std::vector<uint8_t> materials = {20};
  uint8_t flags = 0;
  uint32_t maska = 0xFFFFFFFFu;
  uint32_t maskb = 0;
};

struct shapeitem {
  std::vector<engine::fixmath::vector3> vertices;
  std::vector<shapeprimitive> primitives;
  uint8_t paintsets = 1;

  bytes3d encode() const {
    bytes3d b{static_cast<uint8_t>(vertices.size()), static_cast<uint8_t>(primitives.size()), paintsets, 0};
    auto put16 = [&b](uint16_t v) {
      b.push_back(static_cast<uint8_t>(v));
      b.push_back(static_cast<uint8_t>(v >> 8));
    };
    for (const auto& v : vertices)
      for (int16_t c : {v.x, v.y, v.z}) put16(static_cast<uint16_t>(c));
    for (const auto& p : primitives) put16(static_cast<uint16_t>(p.maska)), put16(static_cast<uint16_t>(p.maska >> 16));
    for (const auto& p : primitives) put16(static_cast<uint16_t>(p.maskb)), put16(static_cast<uint16_t>(p.maskb >> 16));
    for (const auto& p : primitives) {
      b.push_back(p.type);
      b.push_back(p.flags);
      for (uint8_t s = 0; s < paintsets; ++s) b.push_back(p.materials[s < p.materials.size() ? s : p.materials.size() - 1]);
      b.insert(b.end(), p.indices.begin(), p.indices.end());
    }
    b.push_back(0);
    return b;
  }
};

// The bytes in a block of their own.
inline pc::farptr placebytes(const bytes3d& b, const char* name = "SHAPE3D") {
  pc::farptr block = reservecleared(name, static_cast<uint32_t>(b.size()) + 16);
  pc::write(block, b.data(), static_cast<uint32_t>(b.size()));
  return block;
}

// The shape placed in its own block and parsed with the checks.
inline engine::shapes3d::shape3drecord parsed(const shapeitem& s, const char* name = "SHAPE3D") {
  const bytes3d b = s.encode();
  engine::shapes3d::shape3drecord r;
  engine::shapes3d::checkshape3d(placebytes(b, name), static_cast<uint32_t>(b.size()), r);
  return r;
}

}  // namespace testsupport
