// The drawing surface of the picture sources (data/src/pictures): a picture
// of one byte a pixel with the filled shapes every drawing command is made
// of, and the words of a source line read in turn.
#pragma once

#include <string>
#include <vector>

#include "datagen.h"
#include "shapes.h"

namespace datagen::drawing {

struct words {
  std::string where;
  std::vector<std::string> w;
  size_t next = 1;
  double number();
  int integer() { return static_cast<int>(number()); }
  const std::string& word();
  bool more() const { return next < w.size(); }
  // The rest of the line joined by single blanks.
  std::string rest();
};

struct canvas {
  picture p;
  void set(int x, int y, int c) {
    if (x >= 0 && y >= 0 && x < p.width && y < p.height) p.pixels[static_cast<size_t>(y) * p.width + x] = static_cast<uint8_t>(c);
  }
  int get(int x, int y) const { return p.pixels[static_cast<size_t>(y) * p.width + x]; }
};

// Even-odd fill of an outline, pixel centres inside.
void fillpolygon(canvas& c, const std::vector<double>& xy, int colour);
// The pixels whose centres lie from r0 to r1 from the centre.
void ring(canvas& c, double cx, double cy, double r0, double r1, int colour);
// An ellipse filled, or only the part above (upper) or below the middle.
void ellipse(canvas& c, double cx, double cy, double rx, double ry, int colour);
void line(canvas& c, double x0, double y0, double x1, double y1, double width, int colour);

// Lettering in the game's fonts: "text" and "gradient" lines.
void text(canvas& c, words& w, const context& context);
void gradient(canvas& c, words& w);
// A driver's head and shoulders: "face" lines.
void face(canvas& c, words& w);

}  // namespace datagen::drawing
