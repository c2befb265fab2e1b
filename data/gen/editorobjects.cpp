// Top-down pictures of the scenery the track builder places beside the
// road: trees, buildings and the like, each with a soft shadow, turned as
// the piece table turns them.
#include <cmath>

#include "editorart.h"
#include "race/piecetable.h"

namespace datagen::editorart {

namespace {

constexpr float pi = 3.14159265f;
// Painted before the object it belongs to, mostly shifted down and to the right. It is part of the
// drawing, so it turns with the piece.
const rgba shadow = colour(0x000000, 0.3f);

void star(canvas& c, point centre, int arms, float inner, float outer, rgba fill, float twist = 0) {
  std::vector<point> corners;
  // Corners alternate between the outer and the inner radius: six arms give twelve corners, 30
  // degrees apart, beginning with a tip at the angle of the twist, in radians.
  for (int i = 0; i < arms * 2; ++i) {
    float a = twist + pi * i / arms, r = i % 2 ? inner : outer;
    corners.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
  }
  c.polygon(corners, fill);
}

// The two plants are drawn in light greens with a dark rim, so they stand
// out against the grass.
void palm(canvas& c) {
  star(c, {9.5f, 9.5f}, 6, 2.6f, 7.5f, shadow);
  star(c, {8, 8}, 6, 2.6f, 7.5f, colour(0x1C4A1C));
  star(c, {8, 8}, 6, 1.8f, 6.3f, colour(0x9AD848));
  // Half a radian is about 29 degrees, nearly half the 60 between arms, so the light leaves fall
  // into the gaps of the larger star.
  star(c, {8, 8}, 6, 1.2f, 4, colour(0xC8EC70), 0.5f);
  c.circle({8, 8}, 1.6f, colour(0x8A5A2A));
}

void tree(canvas& c) {
  c.circle({9.5f, 9.5f}, 6, shadow);
  // Each lighter circle lies wholly inside the one before and moves up and to the left, away from
  // the shadow, which makes the crown look round.
  c.circle({8, 8}, 6, colour(0x1F6A28));
  c.circle({7, 7}, 4, colour(0x2F8A36));
  c.circle({6, 6}, 2, colour(0x4DAA48));
}

void cactus(canvas& c) {
  // Paints the whole plant with each box widened by grow on all sides. The dark, widened pass has
  // to come first: the green pass at 0 then leaves 0.8 pixels of it showing as the rim.
  auto arms = [&c](float grow, rgba fill) {
    c.box(6.5f - grow, 1.5f - grow, 9.5f + grow, 13.5f + grow, fill);
    c.box(2.5f - grow, 6 - grow, 6.5f + grow, 8.5f + grow, fill);
    c.box(2.5f - grow, 3.5f - grow, 4.5f + grow, 8.5f + grow, fill);
    c.box(9.5f - grow, 8 - grow, 13.5f + grow, 10.5f + grow, fill);
    c.box(11.5f - grow, 5 - grow, 13.5f + grow, 10.5f + grow, fill);
  };
  c.box(7.5f, 2.5f, 10.5f, 14.5f, shadow);
  arms(0.8f, colour(0x14381A));
  arms(0, colour(0x7CC850));
  c.box(7.3f, 2, 8.2f, 13, colour(0xB4E68C));
}

void tennis(canvas& c) {
  c.box(1, 1, 15, 15, colour(0xB85A34));
  c.box(3, 2.5f, 13, 13.5f, colour(0x3C8C56));
  rgba line = colour(0xFFFFFF);
  // Court lines are half a pixel wide, a quarter to each side of the coordinate. The outer pair
  // bounds the court and the inner pair runs inside it.
  for (float x : {3.0f, 13.0f, 4.3f, 11.7f}) c.box(x - 0.25f, 2.5f, x + 0.25f, 13.5f, line);
  for (float y : {2.5f, 13.5f, 5.5f, 10.5f}) c.box(3, y - 0.25f, 13, y + 0.25f, line);
  c.box(8 - 0.25f, 5.5f, 8 + 0.25f, 10.5f, line);
  c.box(2, 7.7f, 14, 8.3f, colour(0x202020));
}

// A building seen from above: its roof, with the front (door) to the north.
void building(canvas& c, rgba roof, rgba trim, bool ridge) {
  c.box(3.5f, 3.5f, 15, 15, shadow);
  // The roof is painted over the trim and leaves 0.8 pixels of it visible all round.
  c.box(2, 2, 14, 14, trim);
  c.box(2.8f, 2.8f, 13.2f, 13.2f, roof);
  // Two triangles meeting in the middle lighten the north side and darken the south; east and west
  // keep the plain roof colour, so the roof seems to have four slopes.
  if (ridge) {
    c.polygon({{2.8f, 2.8f}, {13.2f, 2.8f}, {8, 8}}, scaled(roof, 1.15f));
    c.polygon({{2.8f, 13.2f}, {13.2f, 13.2f}, {8, 8}}, scaled(roof, 0.8f));
  }
  // The door straddles the north wall and so has to be painted after it. It shows which way the
  // building faces once the picture is turned.
  c.box(6.5f, 0.8f, 9.5f, 2.2f, colour(0x3A2A1A));
}

void gasstation(canvas& c) {
  c.box(1, 1, 15, 15, colour(0x6A6A70));
  c.box(3, 9, 13, 14.5f, colour(0xE8E8E8));
  c.box(3, 9, 13, 10.2f, colour(0xD83030));
  c.box(2.5f, 2, 13.5f, 6.5f, colour(0xF2C230));
  for (float x : {4.5f, 8.0f, 11.5f}) c.box(x - 0.8f, 3.5f, x + 0.8f, 5, colour(0x303030));
}

void office(canvas& c) {
  building(c, colour(0x8E9AAC), colour(0x4A5466), false);
  for (float x : {5.0f, 8.0f, 11.0f})
    for (float y : {5.0f, 8.0f, 11.0f}) c.box(x - 0.9f, y - 0.9f, x + 0.9f, y + 0.9f, colour(0xB8C8DC));
}

void windmill(canvas& c) {
  c.circle({9, 9}, 4.5f, shadow);
  c.circle({8, 8}, 4, colour(0x9A7048));
  c.circle({8, 8}, 2.5f, colour(0x6A4A30));
  for (int i = 0; i < 4; ++i) {
    // The blades stand on the diagonals: the first ends near (13.3, 13.3), clear of the door at
    // the top.
    float a = pi / 4 + pi / 2 * i;
    c.line({8, 8}, {8 + 7.5f * std::cos(a), 8 + 7.5f * std::sin(a)}, 1.6f, colour(0xF0EAD8));
  }
  c.box(7, 0.8f, 9, 3, colour(0x5A3A22));
}

void boat(canvas& c) {
  // The disc of water is partly transparent, and the canvas beneath it is empty, so the finished
  // tile keeps alpha below 1 there and clear corners.
  c.circle({8, 8}, 7.5f, colour(0x3A7AC8, 0.6f));
  c.polygon({{8, 1}, {12, 6}, {12, 14}, {4, 14}, {4, 6}}, colour(0xF4F4F4));
  c.polygon({{8, 3}, {10.5f, 7}, {10.5f, 12.5f}, {5.5f, 12.5f}, {5.5f, 7}}, colour(0x2C5C9A));
  c.box(6, 8, 10, 11, colour(0xE8D8B0));
}

void restaurant(canvas& c) {
  building(c, colour(0xC8504A), colour(0xF0E6D0), true);
  for (float x = 2; x < 14; x += 2) c.box(x, 0.8f, x + 1, 2.4f, x < 8 ? colour(0xF0F0F0) : colour(0xC8504A));
  // The sign goes on last and covers the middle of the awning, leaving the stripes at 2, 4 and 12
  // in sight.
  c.box(5, 0.8f, 11, 2.4f, colour(0xF0C020));
}

void car(canvas& c, rgba body) {
  c.box(5.5f, 2.5f, 11.5f, 14.5f, shadow);
  c.box(4.5f, 1.5f, 11.5f, 14.5f, body);
  c.box(5.5f, 4, 10.5f, 6.5f, colour(0x202838));
  c.box(5.5f, 10.5f, 10.5f, 12.5f, colour(0x202838));
  for (float y : {3.0f, 12.0f}) {
    // The wheels stand out 0.8 pixels on either side of the body, which spans 4.5 to 11.5.
    c.box(3.7f, y - 1, 4.5f, y + 1.5f, colour(0x101010));
    c.box(11.5f, y - 1, 12.3f, y + 1.5f, colour(0x101010));
  }
}

}  // namespace

canvas paintobject(int code, const std::string& look) {
  canvas c(1, 1);
  // The turn has to be set before anything is painted: it applies to later shapes and does not
  // move samples already there. A look that none of the tests below knows becomes a car, red for
  // code 2 and blue for other codes.
  c.setturn(race::piecetable::piece(code).orientation);
  if (look == "palm") palm(c);
  else if (look == "tree") tree(c);
  else if (look == "cactus") cactus(c);
  else if (look == "tennis") tennis(c);
  else if (look == "gasstation") gasstation(c);
  else if (look == "barn") building(c, colour(0xB03A2E), colour(0xF2F2F2), true);
  else if (look == "office") office(c);
  else if (look == "windmill") windmill(c);
  else if (look == "boat") boat(c);
  else if (look == "restaurant") restaurant(c);
  else car(c, code == 2 ? colour(0xD8302A) : colour(0x2A5CD8));
  return c;
}

}  // namespace datagen::editorart
