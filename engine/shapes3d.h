// 3D shape files: resource files (".3sh", packed ".p3s") whose items are 3D
// shapes of vertices, face masks and primitives, and the parsed record of a
// shape that the 3D pipeline reads. Items come from files, so the loaders
// check every count, index and offset against the item before it is used.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/memory.h"

namespace engine::shapes3d {

// Bytes 0..3 of an item: vertex count, primitive count, paint sets, one
// byte not read; then 6 bytes a vertex, 4 a face mask A, 4 a face mask B.
constexpr uint32_t headerbytes = 4;
constexpr uint32_t vertexbytes = 6;
constexpr uint32_t maskbytes = 4;

// Primitive types (0 ends the list).
constexpr uint8_t endoflist = 0;
constexpr uint8_t pointtype = 1;
constexpr uint8_t linetype = 2;
constexpr uint8_t firstpolygon = 3;
constexpr uint8_t lastpolygon = 10;
constexpr uint8_t spheretype = 11;
constexpr uint8_t wheeltype = 12;
constexpr uint8_t hiddentype = 13;  // read over, never drawn

// Primitive flags.
constexpr uint8_t bothsides = 1;  // no back-face test
constexpr uint8_t follower = 2;   // drawn right after the primitive before it

constexpr uint8_t lastmaterial = 128;
constexpr uint8_t wheelmaterials = 3;  // tread, rim and hub: m, m + 1, m + 2

// Vertex indices of a primitive of that type (0 for a type outside 1..13).
int indexcount(uint8_t type);

// The parsed form of one shape; the pointers point into the loaded item.
struct shape3drecord {
  uint16_t vertexcount = 0;
  pc::farptr vertices;
  uint16_t primitivecount = 0;
  uint8_t paintsets = 0;
  uint8_t unused = 0;
  pc::farptr primitives;
  pc::farptr masksa;
  pc::farptr masksb;
};

// Fills the record from the item without any check.
void parseshape3d(pc::farptr item, shape3drecord& record);

// The same after checking that the item's `size` bytes hold its vertices,
// masks and every primitive up to the end byte: types 1..13, no more
// primitives than masks, indices below the vertex count, materials 0..128
// (a wheel's three from its first), at least one paint set. False (record
// untouched) for an item that breaks any of these.
bool checkshape3d(pc::farptr item, uint32_t size, shape3drecord& record);

// A loaded 3D shape file's item by key: its data and the bytes it may take
// (up to the next item's data or the end of the file's block); a null
// pointer when the file has no such key.
pc::farptr locateshape3d(pc::farptr file, const char* key, uint32_t& size);

// Whether the file holds the key, and the key's shape parsed with the
// checks: a missing key ends the program as the shape lookup does, a bad
// item with "<file> - <key> BAD 3D SHAPE".
bool hasshape3d(pc::farptr file, const char* key);
void loadshape3d(pc::farptr file, const char* key, const char* filename, shape3drecord& record);

// Loads base + ".p3s" unpacked, else base + ".3sh"; when neither loads,
// shows the disk-error box (which waits for a key) and tries both again
// until one does. Before the boxes can be shown, a missing file is fatal.
pc::farptr open3dshapes(const char* base);

}  // namespace engine::shapes3d
