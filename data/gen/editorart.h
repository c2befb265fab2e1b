// The pictures of Quarvel's graphics atlas, painted at four times their size
// and filtered down, so the 16 x 16 cells come out smooth.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace datagen::editorart {

struct rgba {
  float r = 0, g = 0, b = 0, a = 0;  // straight, 0..1
};
rgba colour(uint32_t rgb, float alpha = 1);
rgba mix(rgba a, rgba b, float t);
rgba scaled(rgba c, float factor);  // lighter above 1, darker below

struct point {
  float x, y;
};

// A picture of whole 16 x 16 cells. Coordinates are pixels of the picture;
// a turn (0, 256, 512, 768: quarter turns clockwise) rotates what follows
// about the picture's middle, as the pieces turn on the track.
class canvas {
 public:
  canvas(int cellswide, int cellshigh);
  int width() const { return width_; }
  int height() const { return height_; }
  void setturn(int turn) { turn_ = turn & 1023; }

  // Paints every sample point the shader gives a colour for, over what is there.
  void shade(const std::function<std::optional<rgba>(float x, float y)>& shader);
  void polygon(const std::vector<point>& corners, rgba c);
  void circle(point centre, float radius, rgba c);
  void box(float x1, float y1, float x2, float y2, rgba c);
  void line(point a, point b, float width, rgba c);

  // The picture as ARGB words, straight alpha.
  std::vector<uint32_t> pixels() const;

 private:
  point unturn(float x, float y) const;  // sample point -> drawing coordinates
  int width_, height_, turn_ = 0;
  std::vector<rgba> samples_;  // premultiplied
};

// A polyline with the distance of a point to it and how far along it lies.
struct path {
  std::vector<point> points;
  std::vector<float> along;  // distance from the start to each point
  void add(point p);
  float length() const { return along.empty() ? 0 : along.back(); }
  struct nearest {
    float distance, position;
  };
  nearest near(point p) const;
};
path curve(point from, point towards, point to, point arrival, float handle);

// Deterministic grain for textures.
float noise(int x, int y, int seed);

// The painters of the atlas parts; each returns whole cells.
struct piecelook {
  int code;
  std::string look;
};
canvas paintpiece(const piecelook& piece);
canvas paintobject(int code, const std::string& look);
canvas paintterrain(int code);
canvas paintmarker(const std::string& which);
canvas painttoolbar();
canvas painthoverframe();
canvas paintpagebuttons();
canvas paintbackground(int background);

// A picture for the transparent copies onto the panel: blended over the
// panel colour where it is solid, the mask colour elsewhere.
std::vector<uint32_t> panelpixels(const canvas& c);

}  // namespace datagen::editorart
