// Top-down pictures of the track pieces: every lane of the piece table drawn
// as a road between the cell edges it joins, in the colours of its surface
// and its height (ground, elevated deck, banking, pipe, water road), with the
// marks of its kind on top.
#include <cmath>

#include "editorart.h"
#include "race/piecetable.h"

namespace datagen::editorart {

namespace {

namespace pt = race::piecetable;

// In canvas units, 16 to a cell. Distances are measured from the centre line, so half of this, 4,
// is the road's rim on either side.
constexpr float roadwidth = 8;

// The inward vector has length one and points from the edge into the piece, which lets lanesof()
// tell turns from straights by a dot product.
struct side {
  point at, inward;
};

// Where a side code meets the footprint of a piece of w x h cells.
side sideof(int code, int w, int h) {
  // The far edges depend on the size of the piece; codes 2, 3, 7 and 10 keep to the first cell's
  // boundary at 16 whatever the size.
  float right = 16.0f * w, bottom = 16.0f * h;
  switch (code) {
    case 1: return {{8, 0}, {0, 1}};
    case 2: return {{8, 16}, {0, -1}};
    case 3: return {{16, 8}, {-1, 0}};
    case 4: return {{0, 8}, {1, 0}};
    case 5: return {{24, 0}, {0, 1}};
    case 6: return {{0, 24}, {1, 0}};
    case 7: return {{16, 24}, {-1, 0}};
    case 8: return {{right, 8}, {-1, 0}};
    case 9: return {{right, 24}, {-1, 0}};
    case 10: return {{24, 16}, {0, -1}};
    case 11: return {{8, bottom}, {0, -1}};
    default: return {{24, bottom}, {0, -1}};
  }
}

// The centre runs from side a to side b, so position 0 has levela and the full length has levelb.
struct lane {
  path centre;
  int levela, levelb;
};

std::vector<lane> lanesof(int code, int w, int h) {
  std::vector<lane> result;
  for (const pt::lanerecord& l : pt::lanes(pt::piece(code))) {
    side a = sideof(l.sidea, w, h), b = sideof(l.sideb, w, h);
    // Inward vectors lie along the axes, so a zero dot product means the lane joins perpendicular
    // sides and has to turn.
    bool crossing = a.inward.x * b.inward.x + a.inward.y * b.inward.y == 0;
    // 0.5523 times the radius is the handle that brings a cubic Bezier close to a quarter circle:
    // from (8, 0) to (0, 8) the radius is 8 and the handle about 4.42. Other lanes take half their
    // extent along the direction of travel.
    float handle = crossing ? 0.5523f * std::fabs(a.at.x - b.at.x)
                            : 0.5f * std::fabs(a.inward.x != 0 ? a.at.x - b.at.x : a.at.y - b.at.y);
    // Side b's inward vector points against the travel, so it is negated to give the direction in
    // which the lane leaves.
    result.push_back({curve(a.at, a.inward, b.at, {-b.inward.x, -b.inward.y}, handle), l.levela, l.levelb});
  }
  return result;
}

struct surfacecolours {
  rgba road, edge, centre;
  bool dashed;
};
surfacecolours coloursof(int surface) {
  if (surface == pt::dirt) return {colour(0x9A6E42), colour(0x6A4A2A), {}, false};
  if (surface == pt::icy) return {colour(0xC4E0F0), colour(0xFFFFFF), colour(0x7FB8DC), true};
  return {colour(0x56575E), colour(0xE6E6E6), colour(0xF0CC3C), true};
}

// Keeps 0, 0.5 and 1 in place but flattens the slope at both ends, so that height colours blend in
// without a visible step.
float smooth(float t) { return t * t * (3 - 2 * t); }

// The look of a road at one height: 0 ground, 1 elevated, 2 and 3 banked,
// 4 pipe, 5 water road.
rgba deckcolour(int level, const surfacecolours& s, float across) {
  switch (level) {
    case 1: return colour(0x80848F);
    case 2: case 3: return scaled(s.road, 0.8f + 0.35f * across);
    // Brightness falls from 1.25 in the middle (across 0.5) to 0.7 at the rim (across 1), which
    // makes the pipe look round.
    case 4: return scaled(colour(0x9AB0C8), 1.25f - 0.55f * std::fabs(across - 0.5f) * 2);
    case 5: return colour(0x6C7178);
    default: return s.road;
  }
}

// Shadows go down first so that the road pass covers them wherever a deck lies.
void paintlanes(canvas& c, const std::vector<lane>& lanes, const surfacecolours& s) {
  // Shadows of everything above the ground.
  c.shade([&](float x, float y) -> std::optional<rgba> {
    for (const lane& l : lanes) {
      if (l.levela == 0 && l.levelb == 0) continue;
      // Looking up the point 1.6 up and left moves the shadow by as much down and right.
      path::nearest n = l.centre.near({x - 1.6f, y - 1.6f});
      float t = n.position / std::max(l.centre.length(), 1.0f);
      // Any level but 0 counts as full height. A lane from 0 to 1 gives t, so its shadow fades in
      // along the ramp; with both ends raised the sum stays 1.
      float height = (l.levela != 0 ? 1 - t : 0) + (l.levelb != 0 ? t : 0);
      if (n.distance < roadwidth / 2 && height > 0.05f) return colour(0x000000, 0.35f * std::min(height, 1.0f));
    }
    return std::nullopt;
  });
  c.shade([&](float x, float y) -> std::optional<rgba> {
    int owner = -1;
    // Where lanes overlap the nearest one owns the point, and a tie stays with the earlier lane.
    path::nearest best{1e9f, 0};
    for (size_t i = 0; i < lanes.size(); ++i) {
      path::nearest n = lanes[i].centre.near({x, y});
      if (n.distance < best.distance) best = n, owner = static_cast<int>(i);
    }
    // Without a lane the distance is still 1e9, so this return also keeps the owner of -1 from
    // being used as an index.
    if (best.distance >= roadwidth / 2) return std::nullopt;
    const lane& l = lanes[static_cast<size_t>(owner)];
    float t = smooth(best.position / std::max(l.centre.length(), 1.0f));
    float across = best.distance / roadwidth + 0.5f;  // 0.5 .. 1 from the middle out
    rgba deck = mix(deckcolour(l.levela, s, across), deckcolour(l.levelb, s, across), t);
    // Edge lines and dashes are left out within 2.8 of another lane's centre; otherwise they would
    // cut across junctions and crossings.
    bool alone = true;  // not also inside another lane's road
    for (size_t i = 0; i < lanes.size(); ++i)
      if (static_cast<int>(i) != owner && lanes[i].centre.near({x, y}).distance < roadwidth / 2 - 1.2f) alone = false;
    // Levels are blended as numbers, so a lane from 0 to 4 gets the pipe's darker rim only once t
    // passes 0.875.
    float level = l.levela + (l.levelb - l.levela) * t;
    if (alone && best.distance > roadwidth / 2 - 1.1f && best.distance < roadwidth / 2 - 0.4f) {
      if (level > 3.5f && level < 4.5f) return scaled(deck, 0.7f);
      if (level > 4.5f) return colour(0x3C82D2);
      return s.edge;
    }
    // Dashes are 1.7 long in every 3.2 and only 0.8 wide, and stop where the road leaves the
    // ground.
    if (alone && s.dashed && level < 0.5f && best.distance < 0.4f && std::fmod(best.position, 3.2f) < 1.7f)
      return s.centre;
    float grit = 0.94f + 0.1f * noise(static_cast<int>(x * 4), static_cast<int>(y * 4), 7);
    return scaled(deck, grit);
  });
}

// Marks along the middle of the first lane: a checkered start line, ramp
// chevrons, a tunnel roof, barrier blocks.
void startline(canvas& c, const lane& l) {
  c.shade([&](float x, float y) -> std::optional<rgba> {
    path::nearest n = l.centre.near({x, y});
    float middle = l.centre.length() / 2, offset = n.position - middle;
    if (n.distance < roadwidth / 2 && offset > -1.5f && offset < 1.5f) {
      // Three rows along the lane and bands about 0.83 wide across it; an odd sum is white. At
      // offset 0 and distance 1 the floors are 1 and 1, the sum is even and the square is dark.
      int checker = (static_cast<int>(std::floor(offset + 1.5f)) + static_cast<int>(std::floor(n.distance * 1.2f +
                     (x - 8) * 0.001f))) & 1;
      return checker ? colour(0xFFFFFF) : colour(0x111111);
    }
    // The distance has no sign, so this one test places a red post on both sides of the road.
    if (n.distance >= roadwidth / 2 + 0.3f && n.distance < roadwidth / 2 + 2.0f && offset > -1.2f && offset < 1.2f)
      return colour(0xD03030);
    // An arrow after the line shows the way of the race.
    float ahead = offset - 3.5f;
    // The half width shrinks from 2 to 0 over a length of 2.5, so the tip points towards side b.
    if (ahead > 0 && ahead < 2.5f && n.distance < (2.5f - ahead) * 0.8f) return colour(0xFFFFFF, 0.9f);
    return std::nullopt;
  });
}

void chevrons(canvas& c, const lane& l) {
  c.shade([&](float x, float y) -> std::optional<rgba> {
    path::nearest n = l.centre.near({x, y});
    if (n.distance > roadwidth / 2 - 1.3f) return std::nullopt;
    // Farther from the middle the same phase comes at a smaller position, so the arms trail and
    // the tips point towards side b. One stripe of thickness 1 repeats every 4.
    float phase = std::fmod(n.position + n.distance * 0.9f, 4.0f);
    return phase < 1.0f ? std::optional<rgba>(colour(0xF0F0F0, 0.55f)) : std::nullopt;
  });
}

// The limits are fractions of the lane's length, and the roof reaches 2 beyond the road on both
// sides. The outermost 0.06 at each end is painted dark as the mouth.
void roof(canvas& c, const lane& l, float from, float to, rgba stone) {
  c.shade([&](float x, float y) -> std::optional<rgba> {
    path::nearest n = l.centre.near({x, y});
    float t = n.position / l.centre.length();
    if (t < from || t > to || n.distance > roadwidth / 2 + 2) return std::nullopt;
    if (t < from + 0.06f || t > to - 0.06f) return colour(0x1A1A1A);
    return scaled(stone, 0.9f + 0.2f * noise(static_cast<int>(x * 2), static_cast<int>(y * 2), 3));
  });
}

void barriers(canvas& c, const lane& l) {
  c.shade([&](float x, float y) -> std::optional<rgba> {
    path::nearest n = l.centre.near({x, y});
    float t = n.position / l.centre.length();
    bool left = t > 0.2f && t < 0.4f, right = t > 0.6f && t < 0.8f;
    // Blocks stand in from alternate sides, so the road weaves between them.
    point p = l.centre.points[l.centre.points.size() / 2], q = l.centre.points.back();
    // A vector at right angles to the line from the middle point to the end; the sign of the
    // product tells the two sides apart. With p at (8, 8) and q at (8, 16) it is (8, 0), so facing
    // is positive where x is above 8.
    float sidex = q.y - p.y, sidey = p.x - q.x;
    float facing = (x - p.x) * sidex + (y - p.y) * sidey;
    if (n.distance > 0.8f && n.distance < roadwidth / 2 + 0.3f && ((left && facing < 0) || (right && facing > 0)))
      return static_cast<int>(n.position * 1.5f) % 2 ? colour(0xE03228) : colour(0xF4F4F4);
    return std::nullopt;
  });
}

// The band from 3.8 to 4.7 lies outside the painted edge line, which ends at 3.6, so both stay
// visible.
void rails(canvas& c, const lane& l, rgba rail) {
  c.shade([&](float x, float y) -> std::optional<rgba> {
    float d = l.centre.near({x, y}).distance;
    return d > roadwidth / 2 - 0.2f && d < roadwidth / 2 + 0.7f ? std::optional<rgba>(rail) : std::nullopt;
  });
}

void kerb(canvas& c, const lane& l, int code, bool whole, bool curved) {
  // The banked side carries red and white kerbs, growing in along a
  // transition piece: the outer side of a curve, else the side the piece's
  // turn puts it on (west when unturned).
  int turn = pt::piece(code).orientation;
  // Orientations count 1024 to the full turn: 0 is west, 256 north, 512 east, 768 south. Another
  // value leaves both at zero, and an uncurved piece then gets no kerb.
  float hx = turn == 0 ? -1 : turn == 512 ? 1 : 0, hy = turn == 256 ? -1 : turn == 768 ? 1 : 0;
  point a = l.centre.points.front(), b = l.centre.points.back();
  // The curve's centre is the corner where the two edges it joins meet: from (0, 24) to (24, 0) it
  // is (0, 0). The exact comparison relies on the first point lying right on the edge.
  bool avertical = a.x == 0 || a.x == c.width();
  point corner{avertical ? a.x : b.x, avertical ? b.y : a.y};
  float cx = c.width() / 2.0f, cy = c.height() / 2.0f;
  c.shade([&](float x, float y) -> std::optional<rgba> {
    path::nearest n = l.centre.near({x, y});
    float t = whole ? 1 : n.position / l.centre.length();
    // The kerb has to grow towards the banked end, so the direction flips when that is side a.
    if (l.levela != 0 && !whole) t = 1 - t;
    // 24 is the radius of a curve across two cells, so the value is positive on its outer side
    // only.
    float toward = curved ? std::hypot(x - corner.x, y - corner.y) - 24 : (x - cx) * hx + (y - cy) * hy;
    if (toward <= 0 || n.distance < roadwidth / 2 - 1.8f * t || n.distance > roadwidth / 2) return std::nullopt;
    return static_cast<int>(n.position * 1.2f) % 2 ? colour(0xD82C2C) : colour(0xF2F2F2);
  });
}

canvas roadpiece(int code, const std::string& look) {
  const pt::piecerecord& p = pt::piece(code);
  int w = p.cells & pt::twocolumns ? 2 : 1, h = p.cells & pt::tworows ? 2 : 1;
  canvas c(w, h);
  std::vector<lane> lanes = lanesof(code, w, h);
  surfacecolours s = coloursof(p.surface == pt::nosurface ? pt::paved : p.surface);
  if (look == "climb") {
    // One turn around the middle on the way up.
    point centre{16, 16};
    // Starts and ends at (8, 16), going over the top first; as a lane from 0 to 1 it gets the deck
    // colour and shadow gradually.
    path ring;
    for (int i = 0; i <= 64; ++i) {
      float a = 3.14159265f * 2 * i / 64;
      ring.add({centre.x - 8 * std::cos(a), centre.y - 8 * std::sin(a)});
    }
    lanes.push_back({ring, 0, 1});
  }
  if (look == "bankturn") {
    for (lane& l : lanes) l.levela = l.levelb = 2;
  }
  paintlanes(c, lanes, s);
  // Taken only after the ring is added, since push_back may move the lanes and leave the reference
  // dangling. The piece must have at least one lane.
  const lane& first = lanes.front();
  if (look == "finish") startline(c, first);
  else if (look == "ramp" || look == "solidramp" || look == "bridge") chevrons(c, first);
  if (look == "bridge") rails(c, first, colour(0x8A5A2E));
  if (look == "solidramp" || look == "solidelevated") rails(c, first, colour(0xA8A49A));
  if (look == "elevated" || look == "elevatedturn" || look == "span") rails(c, first, colour(0xDADADA, 0.8f));
  // The rails belong to the raised lane, which may be the last or the first.
  if (look == "overpass") rails(c, lanes.back().levela ? lanes.back() : first, colour(0xDADADA, 0.8f));
  if (look == "tunnel") roof(c, first, 0.22f, 0.78f, colour(0x7A6E5E));
  if (look == "loop") roof(c, first, 0.3f, 0.7f, colour(0x9AB0C8));
  if (look == "corkscrew") roof(c, first, 0.15f, 0.85f, colour(0x8C9CB4, 0.85f));
  if (look == "barrier") barriers(c, first);
  if (look == "bank" || look == "bankturn" || look == "leftbank" || look == "rightbank")
    for (const lane& l : lanes) kerb(c, l, code, look == "bank" || look == "bankturn", look == "bankturn");
  return c;
}

}  // namespace

// A look outside the object list is drawn as a road, with plain lanes if roadpiece() has no marks
// for it.
canvas paintpiece(const piecelook& piece) {
  static const char* const objects[] = {"palm", "cactus", "tree", "tennis", "gasstation", "barn",
                                        "office", "windmill", "boat", "restaurant", "car"};
  for (const char* o : objects)
    if (piece.look == o) return paintobject(piece.code, piece.look);
  return roadpiece(piece.code, piece.look);
}

}  // namespace datagen::editorart
