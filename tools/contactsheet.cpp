// vortag-contactsheet <game folder> <output.png>: the whole 3D world of the
// game folder on one picture, to be checked by eye. Every track shape (the
// full form beside its low-detail form), every car's shapes and every
// scenery backdrop, each drawn through the race's 3D pipeline on the MCGA
// screen and labelled with its name and primitive count.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "drivers/mcga/mcga.h"
#include "engine/fixmath.h"
#include "engine/memory.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/video.h"
#include "race/horizon.h"
#include "race/piecetable.h"
#include "race/pipeline.h"
#include "race/raceshapes.h"

namespace {

namespace fm = engine::fixmath;
namespace pl = race::pipeline;
namespace rs = race::raceshapes;

constexpr int cellwidth = 320, cellheight = 200, labelheight = 10, columns = 8;
constexpr const char* carids[] = {"COUN", "BULL", "FLEA", "MULE"};
constexpr const char* backdropnames[] = {"desert", "tropical", "alpine", "city", "country"};

int16_t s16(double v) { return static_cast<int16_t>(std::lround(v)); }

// The sheet: cells of screen pictures, each with a label line under it.
struct sheet {
  std::vector<pc::screenimage> cells;
  std::vector<std::string> labels;
  std::vector<int> rowstarts{0};  // first cell of each row

  void add(const std::string& label) {
    cells.push_back(pc::screen());
    labels.push_back(label);
  }
  void newrow() {
    if (rowstarts.back() != static_cast<int>(cells.size())) rowstarts.push_back(static_cast<int>(cells.size()));
  }

  pc::screenimage picture() const {
    std::vector<int> starts = rowstarts;
    starts.push_back(static_cast<int>(cells.size()));
    // A row longer than the sheet is wide goes on in the next.
    std::vector<std::pair<int, int>> rows;
    for (size_t r = 0; r + 1 < starts.size(); ++r)
      for (int first = starts[r]; first < starts[r + 1]; first += columns)
        rows.push_back({first, std::min(first + columns, starts[r + 1])});
    pc::screenimage out;
    out.width = columns * cellwidth;
    out.height = static_cast<int>(rows.size()) * (cellheight + labelheight);
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0x202020);
    for (size_t r = 0; r < rows.size(); ++r)
      for (int i = rows[r].first; i < rows[r].second; ++i) {
        const int left = (i - rows[r].first) * cellwidth, top = static_cast<int>(r) * (cellheight + labelheight);
        const pc::screenimage& c = cells[static_cast<size_t>(i)];
        for (int y = 0; y < cellheight; ++y)
          std::copy_n(&c.pixels[static_cast<size_t>(y) * c.width], cellwidth,
                      &out.pixels[static_cast<size_t>(top + y) * out.width + left]);
        write(out, labels[static_cast<size_t>(i)], left + 2, top + cellheight + 1);
      }
    return out;
  }

  static void write(pc::screenimage& out, const std::string& text, int x, int y) {
    for (char ch : text) {
      const auto rows = pc::glyph(static_cast<uint8_t>(ch));
      for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
          if (rows[static_cast<size_t>(j)] & (0x80 >> i))
            out.pixels[static_cast<size_t>(y + j) * out.width + x + i] = 0xE0E0E0;
      x += 8;
    }
  }
};

// A camera looking at the middle of a shape from `elevation` degrees above
// (below when negative), front right, far enough to see all of it.
void drawframed(const pl::shape3drecord& shape, uint8_t paintset, double elevation, uint16_t background) {
  double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
  for (int v = 0; v < shape.vertexcount; ++v)
    for (int a = 0; a < 3; ++a) {
      const double c = static_cast<int16_t>(pc::peek16(shape.vertices + 6 * v + 2 * a));
      lo[a] = std::min(lo[a], c), hi[a] = std::max(hi[a], c);
    }
  const double centre[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
  const double radius = std::max(20.0, std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]) / 2);
  const double distance = radius / std::sin(30 * M_PI / 180), e = elevation * M_PI / 180, azimuth = -35 * M_PI / 180;
  const double eye[3] = {centre[0] + distance * std::cos(e) * std::sin(azimuth), centre[1] + distance * std::sin(e),
                         centre[2] - distance * std::cos(e) * std::cos(azimuth)};
  const int16_t dx = s16(centre[0] - eye[0]), dy = s16(centre[1] - eye[1]), dz = s16(centre[2] - eye[2]);
  const fm::angle yaw = static_cast<fm::angle>(-fm::polarangle(dx, dz) & 1023);
  const fm::angle pitch = static_cast<fm::angle>(fm::polarangle(dy, static_cast<int16_t>(fm::length2d(dx, dz))) & 1023);
  driver::current->drawhidden();
  driver::current->setclip(0, cellwidth, 0, cellheight);
  driver::current->clearwindow(background);
  pl::setcamera(0, pitch, yaw, {0, cellwidth, 0, cellheight}, false);
  pl::drawobject o{};
  o.x = s16(-eye[0]), o.y = s16(-eye[1]), o.z = s16(-eye[2]);
  o.shape = &shape;
  o.radius = s16(radius);
  o.paintset = paintset;
  pl::addshape(o);
  pl::drawpolylist();
  driver::current->flippage();
}

std::string label(const std::string& name, const pl::shape3drecord& shape) {
  return name + " " + std::to_string(shape.primitivecount) + "p " + std::to_string(shape.vertexcount) + "v";
}

void trackshapes(sheet& out) {
  rs::loadtrackshapes();
  for (int i = 0; i < race::piecetable::trackshapecount; ++i) {
    const std::string name = race::piecetable::trackshapenames[i];
    if (i > 0 && name == race::piecetable::trackshapenames[i - 1]) continue;  // the cactus stands twice
    const bool cloud = name.rfind("cld", 0) == 0;
    drawframed(rs::trackshape(i), 0, cloud ? -25 : 30, cloud ? race::horizon::skycolour() : race::horizon::groundcolour());
    out.add(label(name, rs::trackshape(i)));
  }
  rs::freetrackshapes();
  out.newrow();
}

void cars(sheet& out) {
  for (const char* id : carids) {
    rs::loadcarshapes(id, "\xff");
    for (int item = 0; item < rs::carshapecount; ++item) {
      drawframed(rs::carshape(0, item), 0, 20, race::horizon::groundcolour());
      out.add(std::string(id) + " " + label(rs::carshapenames[item], rs::carshape(0, item)));
    }
    // The middle detail in each of its paint sets, seen from behind.
    drawframed(rs::carshape(0, rs::carmiddle), 3, 20, race::horizon::groundcolour());
    out.add(std::string(id) + " car1 paint 3");
    rs::freecarshapes();
    out.newrow();
  }
}

// Each backdrop's panorama, at headings one view's width apart, so that the
// pictures of a row join into one sweep round the horizon.
void backdrops(sheet& out) {
  for (uint8_t b = 0; b < race::horizon::backgrounds; ++b) {
    race::horizon::loadscenery(b, b);
    for (int quarter = 0; quarter < 4; ++quarter) {
      driver::current->drawhidden();
      driver::current->setclip(0, cellwidth, 0, cellheight);
      const int16_t heading = static_cast<int16_t>((1024 - cellwidth * quarter) & 1023);
      race::horizon::drawbackdropband({0, cellwidth, 0, cellheight}, heading, 120);
      driver::current->flippage();
      out.add(std::string(backdropnames[b]) + " heading " + std::to_string(heading));
    }
    race::horizon::freescenery();
    out.newrow();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vortag-contactsheet <game folder> <output.png>\n");
    return 2;
  }
  pc::machineoptions options;
  options.gamedir = argv[1];
  options.mirrortext = false;
  try {
    pc::scopedmachine machine(options);
    engine::memory::initmemory();
    mcga::select();
    mcga::initvideo();
    pc::farptr cursors[3];
    mcga::loadmousecursors(cursors);  // and with them the game's palette
    pl::initrender();
    const driver::colourtables& c = driver::current->colours;
    pl::setmaterials(c.materialcolour, c.materialsecond, c.materialkind, c.materialpattern);
    fm::setfieldofview(35, 200 / 6, cellwidth, cellheight);
    race::horizon::loadscenery(4, 4);  // the country's sky and ground behind the shapes
    sheet out;
    trackshapes(out);
    cars(out);
    backdrops(out);
    if (!pc::savepng(argv[2], out.picture())) {
      std::fprintf(stderr, "cannot write %s\n", argv[2]);
      return 1;
    }
    std::printf("%s: %zu pictures\n", argv[2], out.cells.size());
    return 0;
  } catch (const pc::programexit& end) {
    return end.code;
  }
}
