// Writes shape files of drawn pictures from data/src/pictures: each source
// names its file and draws its pictures (palette indices) with a few
// commands: fills, rectangles, polygons, discs, rings, arcs and ellipses,
// lines, dial scales, ridges of hills, skylines and rows of trees, masks of
// pictures drawn before, seven-segment digits, lettering in the game's
// fonts, colour ramps and drivers' faces. See data/src/pictures/README.md.
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "canvas.h"
#include "cgashapes.h"
#include "datagen.h"
#include "egashapes.h"
#include "packer.h"
#include "resources.h"
#include "shapes.h"

namespace datagen {
namespace {

using namespace drawing;

constexpr double pi = 3.14159265358979323846;

// A repeatable sequence for the generated skylines and tree rows.
struct sequence {
  uint32_t state;
  double next() {
    state = state * 1103515245u + 12345u;
    return ((state >> 8) & 0xFFFF) / 65536.0;
  }
};

// Hills: a ridge of sines that repeats over the picture's width, filled down.
void hills(canvas& c, words& w) {
  const int colour = w.integer();
  const double base = w.number(), height = w.number(), waves = w.number(), phase = w.number();
  for (int x = 0; x < c.p.width; ++x) {
    const double a = 2 * pi * x / c.p.width;
    const double ridge = base - height * (0.55 * std::sin(waves * a + phase) + 0.3 * std::sin(2 * waves * a + 3 * phase) +
                                          0.15 * std::sin(5 * waves * a + 2 * phase));
    for (int y = std::max(0, static_cast<int>(ridge)); y < c.p.height; ++y) c.set(x, y, colour);
  }
}

// Buildings of random widths and heights along the bottom, with lit windows.
void skyline(canvas& c, words& w) {
  const int colour = w.integer(), windows = w.integer();
  const double lowest = w.number(), highest = w.number(), narrow = w.number(), wide = w.number();
  sequence s{static_cast<uint32_t>(w.integer())};
  for (double x = 0; x < c.p.width;) {
    const double bw = narrow + (wide - narrow) * s.next(), bh = lowest + (highest - lowest) * s.next();
    const int top = c.p.height - static_cast<int>(bh);
    for (int y = top; y < c.p.height; ++y)
      for (int i = static_cast<int>(x); i < static_cast<int>(x + bw) - 1; ++i) {
        const bool window = (y - top) % 4 == 2 && (i - static_cast<int>(x)) % 3 == 1 && y < c.p.height - 2;
        c.set(i, y, window && s.next() < 0.45 ? windows : colour);
      }
    x += bw;
  }
}

// A row of pointed trees standing on the bottom.
void trees(canvas& c, words& w) {
  const int colour = w.integer();
  const double spacing = w.number(), lowest = w.number(), highest = w.number();
  sequence s{static_cast<uint32_t>(w.integer())};
  for (double x = s.next() * spacing; x < c.p.width; x += spacing * (0.6 + 0.8 * s.next())) {
    const double h = lowest + (highest - lowest) * s.next(), half = h * 0.32;
    fillpolygon(c, {x - half, static_cast<double>(c.p.height), x, c.p.height - h, x + half, static_cast<double>(c.p.height)}, colour);
  }
}

// Seven segments of a digit in a w by h cell.
void digit(canvas& c, words& w) {
  const int colour = w.integer();
  const double x = w.number(), y = w.number(), dw = w.number(), dh = w.number(), t = w.number();
  const int n = w.integer();
  static constexpr uint8_t segments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  const double mid = y + dh / 2;
  const double bars[7][4] = {{x, y, x + dw, y + t},           {x + dw - t, y, x + dw, mid},  {x + dw - t, mid, x + dw, y + dh},
                             {x, y + dh - t, x + dw, y + dh}, {x, mid, x + t, y + dh},       {x, y, x + t, mid},
                             {x, mid - t / 2, x + dw, mid + t / 2}};
  for (int s = 0; s < 7; ++s)
    if (segments[n % 10] & (1 << s)) {
      const double* b = bars[s];
      fillpolygon(c, {b[0], b[1], b[2], b[1], b[2], b[3], b[0], b[3]}, colour);
    }
}

// The part of a ring from one angle clockwise to another (degrees clockwise
// from straight up), for a dial's coloured bands.
void arc(canvas& c, words& w) {
  const int colour = w.integer();
  const double cx = w.number(), cy = w.number(), r0 = w.number(), r1 = w.number(), from = w.number(), to = w.number();
  for (int y = 0; y < c.p.height; ++y)
    for (int x = 0; x < c.p.width; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::hypot(dx, dy);
      const double turned = std::fmod(std::atan2(dx, -dy) * 180 / pi - from + 720, 360);
      if (d >= r0 && d < r1 && turned <= to - from) c.set(x, y, colour);
    }
}

// A dial's scale: marks from one angle to another, evenly spaced.
void ticks(canvas& c, words& w) {
  const int colour = w.integer();
  const double cx = w.number(), cy = w.number(), r0 = w.number(), r1 = w.number(), from = w.number(), to = w.number();
  const int count = w.integer();
  const double width = w.more() ? w.number() : 1;
  if (count < 2) fail(w.where + ": a scale takes two marks or more");
  for (int i = 0; i < count; ++i) {
    const double a = (from + (to - from) * i / (count - 1)) * pi / 180;
    line(c, cx + r0 * std::sin(a), cy - r0 * std::cos(a), cx + r1 * std::sin(a), cy - r1 * std::cos(a), width, colour);
  }
}

void draw(canvas& c, words& w, const std::map<std::string, picture>& drawn, const context& context) {
  const std::string& cmd = w.w[0];
  if (cmd == "fill") {
    std::fill(c.p.pixels.begin(), c.p.pixels.end(), static_cast<uint8_t>(w.integer()));
  } else if (cmd == "rect") {
    const int colour = w.integer();
    const double x = w.number(), y = w.number(), rw = w.number(), rh = w.number();
    fillpolygon(c, {x, y, x + rw, y, x + rw, y + rh, x, y + rh}, colour);
  } else if (cmd == "poly") {
    const int colour = w.integer();
    std::vector<double> xy;
    while (w.more()) xy.push_back(w.number());
    if (xy.size() < 6 || xy.size() % 2) fail(w.where + ": a polygon takes three points or more");
    fillpolygon(c, xy, colour);
  } else if (cmd == "disc" || cmd == "ring") {
    const int colour = w.integer();
    const double cx = w.number(), cy = w.number(), r0 = w.number();
    const double r1 = cmd == "ring" ? w.number() : r0;
    if (cmd == "disc") ring(c, cx, cy, 0, r0, colour);
    else ring(c, cx, cy, r0, r1, colour);
  } else if (cmd == "line") {
    const int colour = w.integer();
    const double x0 = w.number(), y0 = w.number(), x1 = w.number(), y1 = w.number();
    line(c, x0, y0, x1, y1, w.more() ? w.number() : 1, colour);
  } else if (cmd == "spoke") {
    // A bar from a centre at an angle (degrees clockwise from straight up).
    const int colour = w.integer();
    const double cx = w.number(), cy = w.number(), from = w.number(), to = w.number(), a = w.number() * pi / 180;
    const double width = w.number();
    line(c, cx + from * std::sin(a), cy - from * std::cos(a), cx + to * std::sin(a), cy - to * std::cos(a), width, colour);
  } else if (cmd == "arc") {
    arc(c, w);
  } else if (cmd == "ticks") {
    ticks(c, w);
  } else if (cmd == "ellipse") {
    const int colour = w.integer();
    const double cx = w.number(), cy = w.number(), rx = w.number(), ry = w.number();
    ellipse(c, cx, cy, rx, ry, colour);
  } else if (cmd == "text") {
    text(c, w, context);
  } else if (cmd == "gradient") {
    gradient(c, w);
  } else if (cmd == "face") {
    face(c, w);
  } else if (cmd == "hills") {
    hills(c, w);
  } else if (cmd == "skyline") {
    skyline(c, w);
  } else if (cmd == "trees") {
    trees(c, w);
  } else if (cmd == "digit") {
    digit(c, w);
  } else if (cmd == "paste") {
    // Another picture's pixels at (x, y), its colour 0 left out.
    const std::string key = w.w.size() > 1 ? w.w[w.next++] : "";
    auto found = drawn.find(key);
    if (found == drawn.end()) fail(w.where + ": no picture \"" + key + "\" before this one");
    const int x = w.integer(), y = w.integer();
    const picture& o = found->second;
    for (int j = 0; j < o.height; ++j)
      for (int i = 0; i < o.width; ++i)
        if (int v = o.pixels[static_cast<size_t>(j) * o.width + i]; v != 0) c.set(x + i, y + j, v);
  } else {
    fail(w.where + ": unknown line \"" + cmd + "\"");
  }
}

void writepictures(const context& c, const std::filesystem::path& path) {
  std::istringstream in(readtext(path));
  std::string file, text, maps = "0";
  std::vector<resources::item> items;
  std::map<std::string, picture> drawn;
  canvas current;
  auto finish = [&] {
    if (current.p.key.empty()) return;
    items.push_back({current.p.key, shapeitem(current.p, false)});
    drawn[current.p.key] = current.p;
    current.p = {};
  };
  int lineno = 0;
  while (std::getline(in, text)) {
    ++lineno;
    words w{path.filename().string() + " line " + std::to_string(lineno), {}};
    std::istringstream split(text);
    for (std::string s; split >> s;) w.w.push_back(s);
    if (w.w.empty() || w.w[0].rfind("##", 0) == 0) continue;
    if (w.w[0] == "file" && w.w.size() == 2) {
      file = w.w[1];
    } else if (w.w[0] == "maps" && w.w.size() == 2) {
      maps = w.w[1];
    } else if (w.w[0] == "picture") {
      finish();
      if (w.w.size() < 4) fail(w.where + ": picture KEY WIDTH HEIGHT [hot X Y] [at X Y]");
      current.p.key = w.w[1];
      w.next = 2;
      current.p.width = static_cast<uint16_t>(w.integer());
      current.p.height = static_cast<uint16_t>(w.integer());
      while (w.more()) {
        const std::string& option = w.w[w.next++];
        if (option == "hot") current.p.hotx = static_cast<int16_t>(w.integer()), current.p.hoty = static_cast<int16_t>(w.integer());
        else if (option == "at") current.p.posx = static_cast<int16_t>(w.integer()), current.p.posy = static_cast<int16_t>(w.integer());
        else fail(w.where + ": unknown picture option \"" + option + "\"");
      }
      current.p.pixels.assign(static_cast<size_t>(current.p.width) * current.p.height, 0);
    } else if (w.w[0] == "mask" && w.w.size() == 4 && w.w[2] == "of") {
      // 0 where the picture shows (not colour 0), 255 where it lets through.
      finish();
      auto found = drawn.find(w.w[3]);
      if (found == drawn.end()) fail(w.where + ": no picture \"" + w.w[3] + "\" before this one");
      picture m = found->second;
      m.key = w.w[1];
      for (uint8_t& v : m.pixels) v = v == 0 ? 255 : 0;
      items.push_back({m.key, shapeitem(m, false)});
      drawn[m.key] = m;
    } else if (current.p.key.empty()) {
      fail(w.where + ": \"" + w.w[0] + "\" before the first picture");
    } else {
      draw(current, w, drawn, c);
    }
  }
  finish();
  if (file.size() < 5 || file.substr(file.size() - 4) != ".XVS") fail(path.filename().string() + ": a \"file NAME.XVS\" line");
  // The builds of fewer colours convert the pictures as they load them, each
  // palette index through the file's own colour maps.
  const bytes palette = readpalette(c.sources / "shapes" / "palette.txt");
  // A screen that picks a map by a digit of its own finds each one here.
  for (const auto& [build, map] : {std::pair{std::string(egashapes::mapkey), egashapes::colourmap(palette)},
                                   std::pair{std::string(cgashapes::mapkey), cgashapes::colourmap(palette)}})
    for (const char digit : maps) {
      const std::string key = build.substr(0, 3) + digit;
      items.push_back({key, shapeitem({key, 256, 1, 0, 0, 0, map}, false)});
    }
  writefile(c, file, packer::pack(resources::resourcedir(items), {packer::pass::runlengthsequences}));
}

// The sources of the folder and of its subfolders, one for each part of the
// game.
void writeall(const context& c) {
  const std::filesystem::path folder = c.sources / "pictures";
  for (const auto& path : textsources(folder)) writepictures(c, path);
  std::vector<std::filesystem::path> groups;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_directory()) groups.push_back(entry.path());
  std::sort(groups.begin(), groups.end());
  for (const auto& group : groups)
    for (const auto& path : textsources(group)) writepictures(c, path);
}

const writer pictures("pictures", 22, writeall);

}  // namespace
}  // namespace datagen
