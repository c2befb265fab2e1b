// Writes the 3D shape files from data/src/shapes3d: each source names its
// file (".p3s" packed, ".3sh" plain) and builds its shapes line by line from
// the materials of materials.txt; the track pieces take their heights from
// the race's ground query (see data/src/shapes3d/README.md).
#include <cmath>
#include <fstream>

#include "packer.h"
#include "resources.h"
#include "shapesource.h"

namespace datagen::shapesource {

// next starts at 1, past the keyword, which is kept for the message. The reference points into
// words and holds only while that vector is unchanged.
const std::string& line::word() {
  if (next >= words.size()) fail(where + ": \"" + words[0] + "\" needs more words");
  return words[next++];
}

double line::number() {
  const std::string& w = word();
  size_t used = 0;
  double v = 0;
  try {
    v = std::stod(w, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // stod stops at the first character it cannot use, so "12x" gives used = 2 against a size of 3
  // and fails. It also accepts "inf" and "nan", hence the finite test.
  if (used != w.size() || !std::isfinite(v)) fail(where + ": \"" + w + "\" is no number");
  return v;
}

bool line::option(const std::string& name) {
  if (next < words.size() && words[next] == name) {
    ++next;
    return true;
  }
  return false;
}

void line::done() const {
  if (more()) fail(where + ": \"" + words[next] + "\" left over");
}

const model3d::material& state::materialnamed(line& l) {
  const std::string& name = l.word();
  auto found = materials.find(name);
  if (found == materials.end()) fail(l.where + ": no material \"" + name + "\"");
  return found->second;
}

// Building the probe needs c to be set. It then stays with the state from one shape to the next.
groundprobe& state::ground() {
  if (!probe) probe = std::make_unique<groundprobe>(*c);
  return *probe;
}

double state::height(double t, double r, double fallback, double hintheight) {
  return probing ? ground().at(t, r, hintheight).height : fallback;
}

double state::heightnear(double t, double r, double et, double er, double fallback, double hintheight) {
  return probing ? ground().at(t, r, hintheight, et, er).height : fallback;
}

// While rising, a straight line between the two heights: from 2 to 6 in 4 steps, station 1 gives
// 3.
double state::hintat(int station) const {
  if (!current.rising) return hint;
  return current.rise0 + (current.rise1 - current.rise0) * station / current.steps;
}

namespace {

// "material NAME m0 m1 ...": the material of each paint set, 0..128.
void readmaterial(state& s, line& l) {
  const std::string name = l.word();
  model3d::material m;
  while (l.more()) {
    const double v = l.number();
    if (v < 0 || v > 128 || v != std::floor(v)) fail(l.where + ": materials are 0 to 128");
    m.push_back(static_cast<uint8_t>(v));
  }
  if (m.empty()) fail(l.where + ": a material names one number or more");
  s.materials[name] = m;
}

struct filewriter {
  std::string file;
  std::vector<resources::item> items;
  std::map<std::string, model3d::mesh> shapes;
  std::string shapename;

  // Stores the shape under its name and clears the name, so a second call does nothing. The mesh
  // is kept beside the item for later "copy" lines.
  void finish(state& s) {
    if (shapename.empty()) return;
    items.push_back({shapename, s.shape.item(shapename)});
    shapes[shapename] = s.shape;
    shapename.clear();
  }
};

void readlines(state& s, const std::filesystem::path& path, filewriter* out) {
  std::ifstream in(path);
  if (!in) fail("cannot read " + path.string());
  std::string text;
  int lineno = 0;
  const std::string file = path.filename().string();
  while (std::getline(in, text)) {
    ++lineno;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    line l{file + " line " + std::to_string(lineno), {}};
    std::istringstream words(text);
    for (std::string w; words >> w;) l.words.push_back(w);
    if (l.words.empty() || l.words[0].rfind("##", 0) == 0) continue;
    const std::string& w = l.words[0];
    if (w == "material") {
      readmaterial(s, l);
      continue;
    }
    if (!out) fail(l.where + ": only materials here");
    if (w == "file") {
      out->file = l.word();
      l.done();
    } else if (w == "shape") {
      // Has to come before the new name and the reset below, since it reads the old name and mesh.
      // The materials and the probe outlive the reset.
      out->finish(s);
      out->shapename = l.word();
      l.done();
      if (out->shapename.size() > 4) fail(l.where + ": shape names have at most four characters");
      s.shape = {};
      s.probing = false;
      s.hint = 0;
      s.current = {};
    } else if (out->shapename.empty()) {
      fail(l.where + ": \"" + w + "\" before the first shape");
    } else if (w == "copy") {
      const std::string other = l.word();
      l.done();
      auto found = out->shapes.find(other);
      if (found == out->shapes.end()) fail(l.where + ": no shape \"" + other + "\" before this one");
      // Replaces the whole mesh, so what earlier lines of this shape built is lost. The shape
      // being built is not in shapes until finish stores it.
      s.shape = found->second;
    } else if (!lanebuilder(s, l) && !solidbuilder(s, l) && !letterbuilder(s, l) &&
               !loftbuilder(s, l, in, lineno, file)) {
      // The builders are tried in turn until one returns true. The loft one also takes the stream
      // and lineno, as it reads further lines itself.
      fail(l.where + ": unknown line \"" + text + "\"");
    }
  }
  // No "shape" line follows the last shape, so it is stored here.
  if (out) out->finish(s);
}

void writeshapefile(const context& c, const std::filesystem::path& source, const state& shared) {
  // A new state for each source: its own materials are added to a copy, so they do not reach the
  // other sources.
  state s;
  s.c = &c;
  s.materials = shared.materials;
  filewriter out;
  readlines(s, source, &out);
  // A name of 5 characters or more leaves room for the four taken as the extension below.
  if (out.file.size() < 5) fail(source.filename().string() + ": no \"file\" line");
  const bytes file = resources::resourcedir(out.items);
  const std::string extension = out.file.substr(out.file.size() - 4);
  if (extension == ".3sh") writefile(c, out.file, file);
  else if (extension == ".p3s") writefile(c, out.file, packer::pack(file, {packer::pass::runlengthsequences, packer::pass::huffman}));
  else fail(out.file + ": 3D shape files are written as .3sh or .p3s");
}

void writeshapes3d(const context& c) {
  const std::filesystem::path folder = c.sources / "shapes3d";
  state shared;
  // Comes first, as each source copies these materials. shared has no context, which material
  // lines do not need.
  readlines(shared, folder / "materials.txt", nullptr);
  for (const auto& path : textsources(folder))
    if (path.filename() != "materials.txt") writeshapefile(c, path, shared);
}

// After the "game" resource, whose ground the track pieces follow.
const writer shapes3d("3D shapes", 35, writeshapes3d);

}  // namespace
}  // namespace datagen::shapesource
