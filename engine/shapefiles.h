// Shape files: bundles of shapes and colour maps in one of several stored
// forms (".VSH" plain, ".PVS" packed by layout, ".XVS" packed by rows, and
// the four-plane ".ESH" and ".PES"), loaded with the cache, converted to one
// byte per pixel by the generic loader or to the build's format by the
// build's adapter loader. A file whose directory or shapes do not fit in it
// is refused: fatal with "loadshapes - %s BAD SHAPE FILE\r\n", else 0.
#pragma once

#include <cstdint>

#include "platform/memory.h"

namespace engine::shapefiles {

constexpr uint16_t planarunflipparagraphs = 1000;

// The build's adapter loader (the driver's), and its two entries.
pc::farptr loadadaptershapes(const char* name, int16_t fatal);
pc::farptr loadshapefile(const char* name);
pc::farptr loadshapefilequiet(const char* name);

// The generic loader: one byte per pixel in every build.
pc::farptr loadchunkyshapes(const char* name, int16_t fatal);
pc::farptr loadchunkyshapefile(const char* name);
pc::farptr loadchunkyshapefilequiet(const char* name);
void setmgamap(pc::farptr sixteen);
const uint8_t* mgamap();

// The frame of the adapter loaders of the other builds: a name with an
// extension is recalled or loaded in that form; without one, every form of
// the list is first tried in the cache, then the first that exists on disk is
// loaded (the last of the list when none does, so that the load fails).
// `load` reads one file in the build's way.
using formloader = pc::farptr (*)(const char* file, int16_t fatal);
pc::farptr loadadapterframe(const char* name, int16_t fatal, const char* const* list, int count, formloader load);
// Steps of the form loaders: a file read (unpacked when packed) and checked,
// refused as above when it is bad; the reordering and unflipping passes with
// an "UNFLIP" work block of the given size, released after.
pc::farptr loadchecked(const char* file, int16_t fatal, bool packed, bool planar);
pc::farptr reorderloaded(pc::farptr bundle, uint16_t paragraphs);
pc::farptr unfliploaded(pc::farptr bundle, uint16_t paragraphs);

// Packed in memory (the driver's packer).
pc::farptr loadpackedshapes(const char* name, int16_t fatal);
pc::farptr loadpackedshapefile(const char* name);
pc::farptr loadpackedshapesquiet(const char* name);

void loadcolourmap(pc::farptr bundle, char which);

// Sizes in paragraphs, computed without wrapping.
uint16_t largestbitmap(pc::farptr bundle);
uint16_t chunkysize(pc::farptr bundle);
uint16_t runlength(pc::farptr p);

// Whether every entry of a loaded bundle lies inside its block (planar:
// shapes hold one data block per plane named in their plane bytes).
bool validbundle(pc::farptr bundle, bool planar);

}  // namespace engine::shapefiles
