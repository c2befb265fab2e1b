// Passes over a freshly loaded bundle of shapes: putting stored column
// orders back into rows, four-plane shapes to one byte per pixel and their
// recolouring, and the frame that converts a one-byte-per-pixel bundle into
// the running build's own format. Work buffers are memory blocks; no pass
// writes past the block it was given.
#pragma once

#include <cstdint>

#include "platform/memory.h"

namespace engine::shapeconv {

// Header bytes the passes read.
constexpr uint8_t layoutbyte = 14;  // high nibble: layout code (one plane) or blocks stored by columns
constexpr uint8_t keepbyte = 15;    // a non-zero high nibble: leave the shape alone
enum layout : uint8_t { rows = 0, columns = 1, columnsevenfirst = 2, twoblocks = 3 };

// Offset of pixel (x, y) in the stored order of a layout (codes 0 to 3).
uint32_t storedoffset(uint8_t code, uint32_t w, uint32_t h, uint32_t x, uint32_t y);

// 0, or 1 when a layout code of 4 or more (or a shape larger than the work
// block) stops the pass.
uint16_t reordershapes(pc::farptr bundle, pc::farptr work);
void unflipshapes(pc::farptr bundle, pc::farptr work);
// Bytes of pixels a four-plane shape of f bytes per plane becomes: 8f for
// 0 < f <= 8000, none otherwise (such a shape keeps its header with height 0).
uint32_t chunkybytes(uint32_t f);
void planartochunky(pc::farptr source, pc::farptr destination);
void recolourshapes(pc::farptr bundle, const uint8_t* table16);
pc::farptr convertbundle(const char* name, pc::farptr bundle);

}  // namespace engine::shapeconv
