// The packedfile format: one or more passes, each run-length or canonical
// Huffman, undone in the order they are stored. The decoder works in place
// inside one area (a memory block): the packed bytes lie near its top and
// each pass writes from its start. Every read and write is checked against
// the pass and the area, so a corrupt file can only fail to unpack.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace engine::packedfile {

enum passtype : uint8_t { runlength = 1, huffman = 2 };

constexpr uint8_t multipass = 0x80;   // byte 0 of a file of several passes
constexpr uint32_t headbytes = 4;     // a pass head, and the head of a multi-pass file
constexpr int maxescapes = 11;
constexpr uint8_t nosequencestage = 0x80;
constexpr int maxcodelength = 16;
constexpr uint8_t deltamode = 0x80;

// Bytes 1-3 of a packed file (or of a pass head): the unpacked size.
uint32_t unpackedsize(std::span<const uint8_t> head);

// One pass into the start of the area; the pass may lie inside the area.
// Returns the output size of the pass head, or nothing when the pass is
// corrupt: bad head, a count that runs past the output or the input, an
// output larger than the area, or a Huffman table that is no prefix code.
std::optional<uint32_t> runlengthpass(std::span<const uint8_t> pass, std::span<uint8_t> area);
std::optional<uint32_t> huffmanpass(std::span<const uint8_t> pass, std::span<uint8_t> area);

// The whole file lying at area[offset, offset + length): every pass in turn,
// each pass's output moved to the top of the area (in whole paragraphs) as
// the next one's input. Returns the final size, which the last pass must not
// exceed, or nothing for a corrupt file or an unknown pass type.
std::optional<uint32_t> unpack(std::span<uint8_t> area, uint32_t offset, uint32_t length);

}  // namespace engine::packedfile
