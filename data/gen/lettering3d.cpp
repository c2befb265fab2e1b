// Letters in 3D: a text in one of the game's fonts, each glyph's pixels
// gathered into as few rectangles as its rows allow, laid flat on the
// ground or stood up round a circle facing out. The title's logo is made
// of them.
#include <cmath>
#include <map>

#include "fonts.h"
#include "shapesource.h"

namespace datagen::shapesource {
namespace {

constexpr double pi = 3.14159265358979323846;

// A rectangle of set pixels: columns [u0, u1) and rows [v0, v1) of the text,
// row 0 at the top.
struct block {
  int u0, u1, v0, v1;
};

const std::vector<std::string>* glyphof(const fontsource& f, uint8_t code) {
  if (auto alias = f.aliases.find(code); alias != f.aliases.end()) code = alias->second;
  auto g = f.glyphs.find(code);
  return g == f.glyphs.end() ? nullptr : &g->second;
}

// Runs of each row, a run joined with the one right above it when both span
// the same columns.
std::vector<block> blocksof(const fontsource& f, const std::string& text, const std::string& where, int& width) {
  std::vector<block> blocks;
  int x = 0;
  for (unsigned char ch : text) {
    const auto* g = glyphof(f, ch);
    if (!g) fail(where + ": the font has no glyph for '" + std::string(1, static_cast<char>(ch)) + "'");
    std::vector<block> open;
    for (int row = 0; row < f.height; ++row) {
      const std::string& r = (*g)[static_cast<size_t>(row)];
      std::vector<block> runs;
      for (size_t c = 0; c < r.size();) {
        if (r[c] != '#') {
          ++c;
          continue;
        }
        size_t e = c;
        while (e < r.size() && r[e] == '#') ++e;
        runs.push_back({x + static_cast<int>(c), x + static_cast<int>(e), row, row + 1});
        c = e;
      }
      std::vector<block> next;
      for (block run : runs) {
        for (auto it = open.begin(); it != open.end(); ++it)
          if (it->u0 == run.u0 && it->u1 == run.u1 && it->v1 == row) {
            run.v0 = it->v0;
            open.erase(it);
            break;
          }
        next.push_back(run);
      }
      blocks.insert(blocks.end(), open.begin(), open.end());
      open = next;
    }
    blocks.insert(blocks.end(), open.begin(), open.end());
    x += f.proportional ? static_cast<int>((*g)[0].size()) + f.spacing : f.advance;
  }
  width = x - (f.proportional ? f.spacing : 0);
  return blocks;
}

const fontsource& fontnamed(const state& s, const std::string& name, const std::string& where) {
  static std::map<std::string, fontsource> fonts;
  if (name != "fontdef" && name != "fontn" && name != "fontled") fail(where + ": fonts are fontdef, fontn and fontled");
  auto found = fonts.find(name);
  if (found == fonts.end()) found = fonts.emplace(name, readfont(s.c->sources / "fonts" / (name + ".txt"))).first;
  return found->second;
}

}  // namespace

// letters M FONT flat X Y Z SIZE : TEXT     on the ground at height Y, the
//   text's middle at (X, Z), reading along +x with its tops towards +z,
//   facing up; SIZE world units a font pixel.
// letters M FONT ring RADIUS Y SIZE ANGLE [in] : TEXT     stood up round
//   the y axis facing out (with "in": facing the axis), its foot at height
//   Y, its middle at ANGLE (1024ths of a turn from +z towards +x), reading
//   left to right from the side it faces.
bool letterbuilder(state& s, line& l) {
  if (l.words[0] != "letters") return false;
  const model3d::material& m = s.materialnamed(l);
  const fontsource& f = fontnamed(s, l.word(), l.where);
  const std::string how = l.word();
  if (how != "flat" && how != "ring") fail(l.where + ": letters lie \"flat\" or stand in a \"ring\"");
  double a = 0, b = 0, c = 0, size = 0, angle = 0;
  if (how == "flat") a = l.number(), b = l.number(), c = l.number(), size = l.number();
  else a = l.number(), b = l.number(), size = l.number(), angle = l.number();
  const bool inward = how == "ring" && l.option("in");
  if (l.word() != ":") fail(l.where + ": the text follows a \":\"");
  std::string text;
  while (l.more()) text += (text.empty() ? "" : " ") + l.word();
  if (text.empty() || size <= 0) fail(l.where + ": letters need a size and a text");
  int width = 0;
  const std::vector<block> blocks = blocksof(f, text, l.where, width);
  const double height = f.height * size;
  for (const block& k : blocks) {
    // Text coordinates from the middle of the line, up from the foot.
    const double x0 = (k.u0 - width / 2.0) * size, x1 = (k.u1 - width / 2.0) * size;
    const double y0 = height - k.v1 * size, y1 = height - k.v0 * size;
    if (how == "flat") {
      s.shape.facingpolygon(m, {{a + x0, b, c + y0}, {a + x1, b, c + y0}, {a + x1, b, c + y1}, {a + x0, b, c + y1}},
                            {0, 1, 0});
    } else {
      // Seen from outside, the circle's angle grows to the left; from
      // inside, to the right.
      const double side = inward ? 1 : -1;
      auto at = [&](double x, double y) {
        const double t = (angle * 2 * pi / 1024) + side * x / a;
        return model3d::vec{a * std::sin(t), b + y, a * std::cos(t)};
      };
      const double mid = angle * 2 * pi / 1024 + side * (x0 + x1) / 2 / a;
      s.shape.facingpolygon(m, {at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)},
                            model3d::vec{std::sin(mid), 0, std::cos(mid)} * -side);
    }
  }
  l.done();
  return true;
}

}  // namespace datagen::shapesource
