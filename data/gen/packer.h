// Writes the game's packed-file format: run-length passes (with or without
// the sequence stage) and canonical Huffman passes (plain or delta), one or
// several in a file. The game only reads packed files; this is how the
// sample data gets them.
#pragma once

#include <vector>

#include "datagen.h"

namespace datagen::packer {

enum class pass { runlength, runlengthsequences, huffman, huffmandelta };

// One pass of the given kind whose decoding gives `data`.
bytes runlengthpass(const bytes& data, bool sequences);
bytes huffmanpass(const bytes& data, bool delta);

// A packed file: the passes are applied to the data in the order given, so
// the game undoes the last one first. One pass makes a file of one pass,
// several get the head with their count and the final size. Data that does
// not pack into the loader's room (its size, rounded to paragraphs, and 64
// bytes) is refused.
bytes pack(const bytes& data, const std::vector<pass>& passes);

// The packed name of a file: "P" and the first two letters of its extension.
std::string packedname(const std::string& name);

}  // namespace datagen::packer
