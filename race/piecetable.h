// The static catalogue of tile codes: what every piece is, how it is drawn,
// which geometry class the ground query runs on it, and the lanes that cars
// and the path analysis follow through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace race::piecetable {

constexpr int piececount = 234;   // tile codes 0..233
constexpr int debriscount = 12;   // debris records 234..245 follow them
constexpr int recordcount = piececount + debriscount;
constexpr int trackshapecount = 116;

// Tile codes with a meaning of their own.
constexpr uint8_t emptycell = 0;
constexpr uint8_t firstslopecode = 182;  // run-time slope variants 182..197
constexpr uint8_t lastruntimecode = 252;
constexpr uint8_t fillerdiagonal = 253;  // owner at column - 1, row - 1
constexpr uint8_t fillerbelow = 254;     // owner at row - 1
constexpr uint8_t fillerright = 255;     // owner at column - 1
constexpr uint8_t terrainrecordbase = 215;  // terrain code t draws record 215 + t

// Surface byte.
constexpr uint8_t paved = 0, dirt = 1, icy = 2, nosurface = 255;
// Multi-cell bits.
constexpr uint8_t tworows = 1, twocolumns = 2;
// Geometry class of pieces with nothing to test.
constexpr uint8_t noclass = 255;

// Shape references: 1 + the index into trackshapenames, or a car's shape:
// which 0 player, 1 opponent; item 0..2 "car0".."car2", 3..6 "exp0".."exp3".
constexpr uint16_t carshape(int which, int item) {
  return static_cast<uint16_t>(0x8000 | (which << 8) | item);
}
constexpr bool iscarshape(uint16_t ref) { return (ref & 0x8000) != 0; }
extern const char* const trackshapenames[trackshapecount];
// The index of a track shape name in that list (its first place), -1 none.
int trackshapeindex(const char* name);

struct piecerecord {
  uint16_t lanes;        // index of the first lanerecord, 0 none
  uint16_t orientation;  // 0, 256, 512, 768
  uint16_t shape;        // full detail
  uint16_t lowshape;     // low detail
  uint8_t companion;     // second code drawn in the cell, 0 none
  uint8_t surface;       // paved, dirt, icy, nosurface
  uint8_t groundlevel;   // 1: flat on the ground, drawn unsorted
  uint8_t cells;         // tworows | twocolumns
  uint8_t geometry;      // class of the ground query, noclass none
  uint8_t zero;
};
static_assert(sizeof(piecerecord) == 14);
static_assert(offsetof(piecerecord, orientation) == 2);
static_assert(offsetof(piecerecord, shape) == 4);
static_assert(offsetof(piecerecord, lowshape) == 6);
static_assert(offsetof(piecerecord, companion) == 8);
static_assert(offsetof(piecerecord, surface) == 9);
static_assert(offsetof(piecerecord, groundlevel) == 10);
static_assert(offsetof(piecerecord, cells) == 11);
static_assert(offsetof(piecerecord, geometry) == 12);
static_assert(offsetof(piecerecord, zero) == 13);

// Lane levels.
constexpr uint8_t groundlevel = 0, elevatedlevel = 1, pipelevel = 4, waterlevel = 5;

struct lanerecord {
  uint8_t count;            // lanes of the piece, first record only
  uint8_t sidea, sideb;     // cell edges joined (side codes 1..12)
  uint8_t levela, levelb;
  uint8_t waypoints;        // gates in the waypoint list
  uint16_t orientation;     // the waypoints are stored for 0 and turned by this
  uint16_t waypointlist;    // 1..32, 0 none
  uint16_t altwaypointlist; // list for driving B to A, 0 none
  uint8_t signmarker;       // 0 plain, 1 or 2 a sign before it, 255 neither
  uint8_t speedclass;       // base index into the opponent's speed table
};
static_assert(sizeof(lanerecord) == 14);
static_assert(offsetof(lanerecord, sidea) == 1);
static_assert(offsetof(lanerecord, sideb) == 2);
static_assert(offsetof(lanerecord, levela) == 3);
static_assert(offsetof(lanerecord, levelb) == 4);
static_assert(offsetof(lanerecord, waypoints) == 5);
static_assert(offsetof(lanerecord, orientation) == 6);
static_assert(offsetof(lanerecord, waypointlist) == 8);
static_assert(offsetof(lanerecord, altwaypointlist) == 10);
static_assert(offsetof(lanerecord, signmarker) == 12);
static_assert(offsetof(lanerecord, speedclass) == 13);

// A waypoint point relative to the cell's reference point for orientation 0;
// y = -1 means on the ground.
struct waypoint {
  int16_t x, y, z;
};
static_assert(sizeof(waypoint) == 6);
struct gate {
  waypoint a, b;
};
static_assert(sizeof(gate) == 12);

// The record of a code 0..245; any other index is a programming error.
namespace detail {
extern const piecerecord pieces[];
}  // namespace detail
// Inline: the ground query looks pieces up several times a wheel.
inline const piecerecord& piece(int code) { return detail::pieces[code]; }
// The lanes of a piece (empty when it has none).
std::span<const lanerecord> lanes(const piecerecord& p);

// Waypoint list `list` (1..32): its gates, then three points.
constexpr int waypointlistcount = 32;
std::span<const gate> gates(uint16_t list);
enum extrapoint { checkpointoffset = 0, signatob = 1, signbtoa = 2 };
waypoint listpoint(uint16_t list, extrapoint which);

// The slope variant of a road piece on slope terrain 7..10, 0 when the piece
// may not lie on that slope.
uint8_t slopeelement(uint8_t terrain, uint8_t tile);

}  // namespace race::piecetable
