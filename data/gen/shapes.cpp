// Writes shape files from their sources in data/src/shapes: a bundle of
// shapes (16-byte header, then one byte a pixel) and colour maps, in the
// form the file's extension names: ".VSH" plain, ".XVS" packed in rows,
// ".PVS" packed with each shape in its stored layout. "ega" lines add the
// four-plane forms of the same pictures (".ESH" plain, ".PES" packed with
// the blocks of laid-out shapes by columns, ".XES" packed in rows), "cga"
// lines the CGA forms (".CSH" plain, ".PCS" packed in the layout), "tandy"
// lines the Tandy forms (".TSH", ".PTS"); the colour maps that make them go
// into the bundle too.
#include <map>
#include <sstream>

#include "datagen.h"
#include "cgashapes.h"
#include "egashapes.h"
#include "packer.h"
#include "resources.h"
#include "shapes.h"
#include "tandyshapes.h"

namespace datagen {
namespace {

// Where pixel (x, y) goes in the stored order of a layout code.
size_t storedat(uint8_t layout, size_t w, size_t h, size_t x, size_t y) {
  switch (layout) {
    case 1: return x * h + y;
    case 2: return y % 2 == 0 ? x * h + y / 2 : x * h + (h + y) / 2;
    case 3: {
      size_t even = (h + 1) / 2, odd = h / 2;
      return y % 2 == 0 ? x * even + y / 2 : w * even + x * odd + (y - 1) / 2;
    }
    default: return y * w + x;
  }
}

// A shape item in rows (16-byte header, then width x height bytes) with its
// data in the stored order of the layout, the code in plane byte 14.
bytes laidout(const bytes& item, uint8_t layout) {
  size_t w = static_cast<size_t>(item[0] | item[1] << 8), h = static_cast<size_t>(item[2] | item[3] << 8);
  bytes out(item.begin(), item.begin() + 16);
  out[14] = static_cast<uint8_t>(layout << 4);
  out.resize(16 + w * h);
  for (size_t y = 0; y < h; ++y)
    for (size_t x = 0; x < w; ++x) out[16 + storedat(layout, w, h, x, y)] = item[16 + y * w + x];
  return out;
}

}  // namespace

bytes shapeitem(const picture& p, bool stored) {
  bytes out;
  putle16(out, p.width);
  putle16(out, p.height);
  putle16(out, static_cast<uint16_t>(p.hotx));
  putle16(out, static_cast<uint16_t>(p.hoty));
  putle16(out, static_cast<uint16_t>(p.posx));
  putle16(out, static_cast<uint16_t>(p.posy));
  putle32(out, 0);  // plane bytes
  out.insert(out.end(), p.pixels.begin(), p.pixels.end());
  return laidout(out, stored ? p.layout : 0);
}

// "colour i r g b" and "ramp first last r g b r g b" lines.
bytes readpalette(const std::filesystem::path& path) {
  bytes rgb(768, 0);
  std::istringstream in(readtext(path));
  std::string line;
  int lineno = 0;
  while (std::getline(in, line)) {
    ++lineno;
    std::string where = path.filename().string() + " line " + std::to_string(lineno);
    if (line.empty() || line.rfind("##", 0) == 0) continue;
    std::istringstream words(line);
    std::string word;
    words >> word;
    std::vector<int> v;
    for (std::string n; words >> n;) v.push_back(number(n, where));
    for (size_t i = 1; i < v.size(); ++i)
      if ((word == "colour" || i > 1) && (v[i] < 0 || v[i] > 63)) fail(where + ": colour values run from 0 to 63");
    if (word == "colour" && v.size() == 4 && v[0] >= 0 && v[0] < 256) {
      for (int k = 0; k < 3; ++k) rgb[3 * v[0] + k] = static_cast<uint8_t>(v[1 + k]);
    } else if (word == "ramp" && v.size() == 8 && v[0] >= 0 && v[1] < 256 && v[0] < v[1]) {
      for (int i = v[0]; i <= v[1]; ++i)
        for (int k = 0; k < 3; ++k) {
          int a = v[2 + k], b = v[5 + k];
          rgb[3 * i + k] = static_cast<uint8_t>(a + (b - a) * (i - v[0]) / (v[1] - v[0]));
        }
    } else {
      fail(where + ": expected \"colour i r g b\" or \"ramp first last r g b r g b\"");
    }
  }
  return rgb;
}

namespace {

// The four-plane form of a bundle's items: pictures converted, palettes
// left out (the EGA build has none), colour maps as they are.
void writeegaform(const context& c, const std::string& file, const std::vector<resources::item>& items,
                  const std::map<std::string, picture>& drawn, const bytes& map) {
  std::string extension = file.size() > 4 ? file.substr(file.size() - 4) : "";
  if (extension != ".ESH" && extension != ".PES" && extension != ".XES")
    fail(file + ": four-plane shape files are written as .ESH, .PES or .XES");
  std::vector<resources::item> planar;
  for (const auto& item : items) {
    auto picture = drawn.find(item.key);
    if (picture == drawn.end()) {
      if (item.key == egashapes::mapkey) planar.push_back(item);
      continue;
    }
    const auto& p = picture->second;
    bool bycolumns = extension == ".PES" && p.layout != 0;
    if (bycolumns && (p.width + 7) / 8 * p.height > 502 * 16)
      fail(file + ": " + p.key + " is too large to be stored by columns");
    planar.push_back({p.key, egashapes::convert(shapeitem(p, false), map, bycolumns)});
  }
  bytes bundle = resources::resourcedir(planar);
  if (extension == ".ESH") writefile(c, file, bundle);
  else writefile(c, file, packer::pack(bundle, {packer::pass::runlengthsequences}));
}

// The one-plane form of a bundle's items in the CGA or Tandy build's own
// format: pictures converted (the packed form stores laid-out shapes in
// their layout), palettes and colour maps left out.
void writenativeform(const context& c, const std::string& file, const std::vector<resources::item>& items,
                     const std::map<std::string, picture>& drawn, bytes (*convert)(const bytes&, const bytes&),
                     const bytes& map, const char* plain, const char* packed, uint16_t pixelsperbyte) {
  std::string extension = file.size() > 4 ? file.substr(file.size() - 4) : "";
  if (extension != plain && extension != packed)
    fail(file + ": this build's shape files are written as " + plain + " or " + packed);
  std::vector<resources::item> native;
  for (const auto& item : items) {
    auto picture = drawn.find(item.key);
    if (picture == drawn.end()) continue;
    const auto& p = picture->second;
    if (p.width % pixelsperbyte != 0) fail(file + ": " + p.key + " is not a whole number of bytes wide");
    bytes shape = convert(shapeitem(p, false), map);
    native.push_back({p.key, extension == packed ? laidout(shape, p.layout) : shape});
  }
  bytes bundle = resources::resourcedir(native);
  if (extension == plain) writefile(c, file, bundle);
  else writefile(c, file, packer::pack(bundle, {packer::pass::runlengthsequences}));
}

void writebundle(const context& c, const std::filesystem::path& path) {
  std::istringstream in(readtext(path));
  std::string file, line;
  std::map<char, uint8_t> legend;
  std::vector<resources::item> items;
  std::map<std::string, picture> drawn;
  std::vector<std::string> egafiles, cgafiles, tandyfiles;
  bytes palette;
  int lineno = 0;
  auto where = [&] { return path.filename().string() + " line " + std::to_string(lineno); };
  while (std::getline(in, line)) {
    ++lineno;
    if (line.empty() || line.rfind("##", 0) == 0) continue;
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "file") {
      words >> file;
    } else if (word == "palette") {
      std::string key, source;
      words >> key >> source;
      picture p{key, 768, 1, 0, 0, 0, readpalette(path.parent_path() / source)};
      if (palette.empty()) palette = p.pixels;
      items.push_back({key, shapeitem(p, false)});
    } else if (word == "ega" || word == "cga" || word == "tandy") {
      std::string form;
      words >> form;
      (word == "ega" ? egafiles : word == "cga" ? cgafiles : tandyfiles).push_back(form);
    } else if (word == "legend") {
      std::string ch, value;
      words >> ch >> value;
      int v = number(value, where());
      if (ch.size() != 1 || v < 0 || v > 255) fail(where() + ": expected \"legend <character> <0 to 255>\"");
      legend[ch[0]] = static_cast<uint8_t>(v);
    } else if (word == "shape") {
      picture p;
      words >> p.key;
      std::string option, maskof;
      while (words >> option) {
        std::string a, b;
        if (option == "hot") {
          words >> a >> b;
          p.hotx = static_cast<int16_t>(number(a, where()));
          p.hoty = static_cast<int16_t>(number(b, where()));
        } else if (option == "layout") {
          words >> a;
          int layout = number(a, where());
          if (layout < 0 || layout > 3) fail(where() + ": layouts are 0 to 3");
          p.layout = static_cast<uint8_t>(layout);
        } else if (option == "maskof") {
          words >> maskof;
        } else {
          fail(where() + ": unknown shape option \"" + option + "\"");
        }
      }
      if (!maskof.empty()) {
        if (!drawn.count(maskof)) fail(where() + ": a mask of a shape not drawn before");
        const picture& of = drawn[maskof];
        p.width = of.width;
        p.height = of.height;
        for (uint8_t v : of.pixels) p.pixels.push_back(v == 0 ? 255 : 0);
      } else {
        while (std::getline(in, line) && !line.empty()) {
          ++lineno;
          if (p.width == 0) p.width = static_cast<uint16_t>(line.size());
          if (line.size() != p.width) fail(where() + ": the rows of a shape are of one width");
          for (char ch : line) {
            if (!legend.count(ch)) fail(where() + ": '" + std::string(1, ch) + "' is not in the legend");
            p.pixels.push_back(legend[ch]);
          }
          ++p.height;
        }
        ++lineno;
      }
      drawn[p.key] = p;
      items.push_back({p.key, shapeitem(p, file.size() > 4 && file.substr(file.size() - 4) == ".PVS")});
    } else {
      fail(where() + ": unknown line \"" + line + "\"");
    }
  }
  if (file.size() < 5) fail(path.filename().string() + ": no \"file\" line");
  if (!egafiles.empty() || !cgafiles.empty() || !tandyfiles.empty()) {
    if (palette.empty()) fail(path.filename().string() + ": the forms of the other builds need the palette");
    bytes egamap = egashapes::colourmap(palette), cgamap = cgashapes::colourmap(palette);
    items.push_back({egashapes::mapkey, shapeitem({egashapes::mapkey, 256, 1, 0, 0, 0, egamap}, false)});
    items.push_back({cgashapes::mapkey, shapeitem({cgashapes::mapkey, 256, 1, 0, 0, 0, cgamap}, false)});
    for (const std::string& form : egafiles) writeegaform(c, form, items, drawn, egamap);
    for (const std::string& form : cgafiles)
      writenativeform(c, form, items, drawn, cgashapes::convert, cgamap, ".CSH", ".PCS", 4);
    for (const std::string& form : tandyfiles)
      writenativeform(c, form, items, drawn, tandyshapes::convert, egamap, ".TSH", ".PTS", 2);
  }
  bytes bundle = resources::resourcedir(items);
  std::string extension = file.substr(file.size() - 4);
  if (extension == ".VSH") writefile(c, file, bundle);
  else if (extension == ".XVS" || extension == ".PVS")
    writefile(c, file, packer::pack(bundle, {packer::pass::runlengthsequences}));
  else fail(file + ": shape files are written as .VSH, .XVS or .PVS");
}

writer shapes("shapes", 20, [](const context& c) { writebundle(c, c.sources / "shapes" / "zrmain.txt"); });

}  // namespace
}  // namespace datagen
