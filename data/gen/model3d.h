// A 3D shape under construction and its "shape3d" item: vertices (the
// bounding box's corners first, then the vertices that must stand at fixed
// places, then the rest), one face mask pair per primitive for the 32 view
// sectors, and the primitives in the order they were added.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datagen.h"

namespace datagen::model3d {

struct vec {
  double x = 0, y = 0, z = 0;
};
vec operator+(vec a, vec b);
vec operator-(vec a, vec b);
vec operator*(vec a, double k);
vec cross(vec a, vec b);
double dot(vec a, vec b);
double length(vec a);

// Primitive types and flags of the item.
constexpr uint8_t pointtype = 1, linetype = 2, spheretype = 11, wheeltype = 12;
constexpr uint8_t bothsides = 1, follower = 2;

// A material of every paint set (a shape with fewer sets than the largest
// material repeats the last).
using material = std::vector<uint8_t>;

struct primitive {
  uint8_t type;
  uint8_t flags;
  material materials;
  std::vector<int> corners;  // vertex numbers of this mesh
};

class mesh {
 public:
  // A vertex at the point (rounded to whole units); equal points share one.
  int vertex(vec p);
  // A vertex of its own at the next fixed place (8, 9, ...).
  int pinned(vec p);
  int pinnedcount() const { return static_cast<int>(pins.size()); }
  int pinnedvertex(int n) const;

  // A polygon whose corners run clockwise seen from the side it shows.
  void polygon(const material& m, const std::vector<vec>& corners, uint8_t flags = 0);
  void polygonof(const material& m, const std::vector<int>& corners, uint8_t flags = 0);
  // The same with the corners put in the order that shows the side facing
  // `towards`.
  void facingpolygon(const material& m, std::vector<vec> corners, vec towards, uint8_t flags = 0);
  void add(const primitive& p);
  // Every primitive so far mirrored across x = 0: once more beside the
  // originals, or in their place.
  void mirrorx(bool keep);

  bool empty() const { return primitives.empty(); }
  vec at(int v) const { return points[static_cast<size_t>(v)]; }
  // The item: fails naming the shape when it breaks the item's limits. A face
  // whose first three corners make a sliver starts at a better corner there.
  bytes item(const std::string& name) const;

 private:
  std::vector<vec> points;
  std::vector<int> pins;  // vertices that must come first after the bounding box
  std::vector<primitive> primitives;
};

// The view sector (0..31) of a viewing direction, as the 3D pipeline finds it.
int sectorof(vec direction);
// The normal of a polygon whose corners run clockwise seen from its front.
vec normalof(const std::vector<vec>& corners);
// Face mask A of a face with that outward normal: the sectors from which it
// can be seen at all. Mask B stays empty, so the pipeline makes its own
// back-face test.
uint32_t facemask(vec normal);

}  // namespace datagen::model3d
