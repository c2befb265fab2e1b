// The built-in editor's pictures "zrtedit.XVS": for every tile code its
// picture and its mask (the pieces as Quarvel's atlas paints them, brought to
// the game's palette), the terrain pictures, the empty palette cell and the
// cursor frames of the four piece sizes, with the colour maps of the
// other builds.
#include <array>
#include <cmath>
#include <limits>

#include "datagen.h"
#include "editorart.h"
#include "cgashapes.h"
#include "egashapes.h"
#include "packer.h"
#include "race/piecetable.h"
#include "resources.h"
#include "shapes.h"
#include "tedit.h"
#include "tilelist.h"

namespace datagen::tedit {
namespace {

namespace art = editorart;
namespace pt = race::piecetable;

constexpr uint8_t transparent = 0, keep = 255;  // a picture's empty pixels, a mask's open ones
constexpr float solid = 0.5f;

// The nearest palette colour to each straight-alpha pixel, weighted as the
// eye weighs red, green and blue; 255 stays free for the masks.
struct palette {
  bytes rgb;
  uint8_t nearest(uint32_t argb) const {
    const int r = static_cast<int>(argb >> 16 & 255) >> 2, g = static_cast<int>(argb >> 8 & 255) >> 2,
              b = static_cast<int>(argb & 255) >> 2;
    int best = std::numeric_limits<int>::max();
    uint8_t index = 0;
    for (int i = 0; i < 255; ++i) {
      const int dr = r - rgb[3 * i], dg = g - rgb[3 * i + 1], db = b - rgb[3 * i + 2];
      const int d = 3 * dr * dr + 6 * dg * dg + db * db;
      if (d < best) best = d, index = static_cast<uint8_t>(i);
    }
    return index;
  }
};

bool opaque(uint32_t argb) { return (argb >> 24) >= static_cast<uint32_t>(solid * 255); }

picture topicture(const std::string& key, const art::canvas& c, const palette& p) {
  picture out;
  out.key = key;
  out.width = static_cast<uint16_t>(c.width());
  out.height = static_cast<uint16_t>(c.height());
  for (uint32_t argb : c.pixels()) out.pixels.push_back(opaque(argb) ? p.nearest(argb) : transparent);
  return out;
}

// 0 where the picture covers the cell, 255 where the ground shows.
picture maskof(const std::string& key, const art::canvas& c) {
  picture out;
  out.key = key;
  out.width = static_cast<uint16_t>(c.width());
  out.height = static_cast<uint16_t>(c.height());
  for (uint32_t argb : c.pixels()) out.pixels.push_back(opaque(argb) ? 0 : keep);
  return out;
}

// A cell of the palette with nothing on it: a dark tray with a rim.
art::canvas emptycell() {
  art::canvas c(1, 1);
  c.box(0, 0, 16, 16, art::colour(0x2A2D36));
  c.box(1, 1, 15, 15, art::colour(0x3A3E4A));
  return c;
}

// The empty tile, which clears a cell: a red cross.
art::canvas eraser() {
  art::canvas c(1, 1);
  c.line({4, 4}, {12, 12}, 2.2f, art::colour(0xE83030));
  c.line({12, 4}, {4, 12}, 2.2f, art::colour(0xE83030));
  return c;
}

// The cursor: a bright frame round the cells the selected piece takes.
art::canvas cursorframe(int wide, int high) {
  art::canvas c(wide, high);
  const float w = 16.0f * wide, h = 16.0f * high;
  for (auto [inset, rgb] : {std::pair{0.0f, 0x101010u}, std::pair{1.0f, 0xFFE040u}, std::pair{2.5f, 0x101010u}}) {
    const float t = 1.5f;
    c.box(inset, inset, w - inset, inset + t, art::colour(rgb));
    c.box(inset, h - inset - t, w - inset, h - inset, art::colour(rgb));
    c.box(inset, inset, inset + t, h - inset, art::colour(rgb));
    c.box(w - inset - t, inset, w - inset, h - inset, art::colour(rgb));
  }
  return c;
}

void add(std::vector<resources::item>& items, const picture& p) { items.push_back({p.key, shapeitem(p, false)}); }

void writepictures(const context& c) {
  const palette pal{readpalette(c.sources / "shapes" / "palette.txt")};
  std::vector<resources::item> items;
  const auto tiles = tilelist::readtiles(c);
  for (int code = 0; code <= lastcode; ++code) {
    const art::canvas piece = code == 0 ? eraser() : art::paintpiece({code, tiles.at(code).look});
    add(items, topicture(picturekey(code), piece, pal));
    add(items, maskof(maskkey(code), piece));
  }
  for (int t = 0; t < terraincodes; ++t) {
    char key[5];
    std::snprintf(key, sizeof key, "g%03d", t);
    add(items, topicture(key, art::paintterrain(t), pal));
  }
  add(items, topicture("empt", emptycell(), pal));
  const std::array<std::pair<int, int>, 4> sizes = {{{1, 1}, {1, 2}, {2, 1}, {2, 2}}};  // wide, high
  for (size_t k = 0; k < sizes.size(); ++k) {
    const art::canvas frame = cursorframe(sizes[k].first, sizes[k].second);
    add(items, topicture("crs" + std::to_string(k), frame, pal));
    add(items, maskof("ucr" + std::to_string(k), frame));
  }
  for (const auto& [key, map] : {std::pair{egashapes::mapkey, egashapes::colourmap(pal.rgb)},
                                 std::pair{cgashapes::mapkey, cgashapes::colourmap(pal.rgb)}})
    items.push_back({key, shapeitem({key, 256, 1, 0, 0, 0, map}, false)});
  writefile(c, "zrtedit.XVS", packer::pack(resources::resourcedir(items), {packer::pass::runlengthsequences}));
}

const writer teditpictures("tedit pictures", 43, writepictures);

}  // namespace
}  // namespace datagen::tedit
