// Lettering for the pictures, in the game's own fonts: a text scaled up in
// square blocks, leaning forward, shaded from top to bottom, with an outline
// and a shadow; and colour ramps across a rectangle.
#include <cmath>
#include <map>

#include "canvas.h"
#include "fonts.h"

namespace datagen::drawing {
namespace {

struct lettering {
  const fontsource* font = nullptr;
  std::string text;
  int colour = 15, to = -1, outline = -1, shadow = -1;
  int scale = 1;
  double slant = 0;  // pixels to the right a pixel higher
  bool centred = false;
  double x = 0, y = 0;
};

const fontsource& fontnamed(const context& c, const std::string& name, const std::string& where) {
  static std::map<std::string, fontsource> fonts;
  if (name != "fontdef" && name != "fontn" && name != "fontled") fail(where + ": fonts are fontdef, fontn and fontled");
  auto found = fonts.find(name);
  if (found == fonts.end()) found = fonts.emplace(name, readfont(c.sources / "fonts" / (name + ".txt"))).first;
  return found->second;
}

const std::vector<std::string>* glyphof(const fontsource& f, uint8_t code) {
  auto alias = f.aliases.find(code);
  if (alias != f.aliases.end()) code = alias->second;
  auto g = f.glyphs.find(code);
  return g == f.glyphs.end() ? nullptr : &g->second;
}

int advanceof(const fontsource& f, const std::vector<std::string>& g) {
  return f.proportional ? static_cast<int>(g[0].size()) + f.spacing : f.advance;
}

// The text's set pixels in font pixels: which (column, row) are on.
struct mask {
  int width = 0, height = 0;
  std::vector<bool> on;
  bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && on[static_cast<size_t>(y) * width + x]; }
};

mask maskof(const lettering& l, const std::string& where) {
  mask m;
  m.height = l.font->height;
  for (unsigned char ch : l.text) {
    const auto* g = glyphof(*l.font, ch);
    if (!g) fail(where + ": the font has no glyph for '" + std::string(1, static_cast<char>(ch)) + "'");
    m.width += advanceof(*l.font, *g);
  }
  m.on.assign(static_cast<size_t>(m.width) * m.height, false);
  int x = 0;
  for (unsigned char ch : l.text) {
    const auto& g = *glyphof(*l.font, ch);
    for (int row = 0; row < m.height; ++row)
      for (size_t col = 0; col < g[static_cast<size_t>(row)].size(); ++col)
        if (g[static_cast<size_t>(row)][col] == '#') m.on[static_cast<size_t>(row) * m.width + x + static_cast<int>(col)] = true;
    x += advanceof(*l.font, g);
  }
  return m;
}

// Whether a picture pixel falls on a set pixel of the scaled, leaning text
// at (ox, oy).
bool covered(const lettering& l, const mask& m, double ox, double oy, int px, int py) {
  const double fy = (py + 0.5 - oy) / l.scale;
  if (fy < 0 || fy >= m.height) return false;
  const double lean = l.slant * (m.height * l.scale - (py + 0.5 - oy));
  const double fx = (px + 0.5 - ox - lean) / l.scale;
  return fx >= 0 && m.at(static_cast<int>(fx), static_cast<int>(fy));
}

void paint(canvas& c, const lettering& l, const mask& m, double ox, double oy, int colour, int grow, bool shaded) {
  const int height = m.height * l.scale;
  const int left = static_cast<int>(ox) - grow - 1, right = static_cast<int>(ox + m.width * l.scale + l.slant * height) + grow + 1;
  for (int py = static_cast<int>(oy) - grow - 1; py <= oy + height + grow; ++py)
    for (int px = left; px <= right; ++px) {
      bool hit = false;
      for (int dy = -grow; dy <= grow && !hit; ++dy)
        for (int dx = -grow; dx <= grow && !hit; ++dx) hit = covered(l, m, ox, oy, px + dx, py + dy);
      if (!hit) continue;
      int v = colour;
      if (shaded && l.to >= 0 && height > 1) v = static_cast<int>(std::lround(colour + (l.to - colour) * (py - oy) / (height - 1)));
      c.set(px, py, v);
    }
}

}  // namespace

// text FONT COLOUR X Y [scale N] [slant S] [to C] [outline C] [shadow C] : TEXT
// X may be "centre": the text's middle on the picture's.
void text(canvas& c, words& w, const context& context) {
  lettering l;
  l.font = &fontnamed(context, w.word(), w.where);
  l.colour = w.integer();
  if (w.more() && w.w[w.next] == "centre") {
    l.centred = true;
    ++w.next;
  } else {
    l.x = w.number();
  }
  l.y = w.number();
  while (w.more()) {
    const std::string& option = w.word();
    if (option == ":") break;
    if (option == "scale") l.scale = w.integer();
    else if (option == "slant") l.slant = w.number();
    else if (option == "to") l.to = w.integer();
    else if (option == "outline") l.outline = w.integer();
    else if (option == "shadow") l.shadow = w.integer();
    else fail(w.where + ": unknown text option \"" + option + "\"");
  }
  l.text = w.rest();
  if (l.text.empty()) fail(w.where + ": a text line ends with \": TEXT\"");
  if (l.scale < 1) fail(w.where + ": the scale is 1 or more");
  const mask m = maskof(l, w.where);
  if (l.centred) l.x = (c.p.width - (m.width * l.scale + l.slant * m.height * l.scale)) / 2;
  if (l.shadow >= 0) paint(c, l, m, l.x + l.scale, l.y + l.scale, l.shadow, l.outline >= 0 ? 1 : 0, false);
  if (l.outline >= 0) paint(c, l, m, l.x, l.y, l.outline, 1, false);
  paint(c, l, m, l.x, l.y, l.colour, 0, true);
}

// gradient C0 C1 x y w h [across]: the colours from C0 to C1 down the
// rectangle (across: from left to right), palette index by palette index.
void gradient(canvas& c, words& w) {
  const int c0 = w.integer(), c1 = w.integer();
  const int x = w.integer(), y = w.integer(), width = w.integer(), height = w.integer();
  const bool across = w.more() && w.word() == "across";
  const int steps = std::max(1, (across ? width : height) - 1);
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) {
      const int k = across ? i : j;
      c.set(x + i, y + j, static_cast<int>(std::lround(c0 + (c1 - c0) * static_cast<double>(k) / steps)));
    }
}

}  // namespace datagen::drawing
