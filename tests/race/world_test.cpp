// The sample game's 3D world against what the race makes of it: every
// surface the ground query lets a car drive on is drawn where the query puts
// it, the low-detail shapes are lighter than their full forms but as large,
// every car carries the wheels the race turns and its cockpit pictures, and
// no view of a sample track overflows the pipeline's list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/fixmath.h"
#include "engine/loading.h"
#include "engine/memory.h"
#include "engine/resources.h"
#include "engine/shapes3d.h"
#include "engine/texts.h"
#include "frontend/gamesetup.h"
#include "platform/machine.h"
#include "race/ground.h"
#include "race/piecetable.h"
#include "race/pipeline.h"
#include "race/raceshapes.h"
#include "race/tilelist.h"
#include "tests/support/racedrawing.h"
#include "tests/support/samplegame.h"
#include "tests/support/shots.h"
#include "tests/support/tracklayout.h"

namespace {

namespace fm = engine::fixmath;
namespace pt = race::piecetable;
namespace rs = race::raceshapes;
namespace s3 = engine::shapes3d;

struct vec {
  double x, y, z;
};
vec operator-(vec a, vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec operator+(vec a, vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
vec operator*(vec a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(vec a, vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
vec cross(vec a, vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(vec a) { return std::sqrt(dot(a, a)); }

using polygon = std::vector<vec>;

// The distance from p to the nearest point of a flat convex polygon.
double distanceto(const polygon& q, vec p) {
  vec n{0, 0, 0};
  for (size_t i = 0; i < q.size(); ++i) n = n + cross(q[i], q[(i + 1) % q.size()]);
  const double area = length(n);
  double best = 1e9;
  if (area > 1e-6) {
    n = n * (1 / area);
    const double d = dot(p - q[0], n);
    const vec f = p - n * d;
    bool inside = true;
    for (size_t i = 0; i < q.size() && inside; ++i)
      inside = dot(cross(q[(i + 1) % q.size()] - q[i], f - q[i]), n) >= -1e-6;
    if (inside) return std::fabs(d);
  }
  for (size_t i = 0; i < q.size(); ++i) {
    const vec a = q[i], e = q[(i + 1) % q.size()] - a;
    const double l = dot(e, e), s = l > 0 ? std::clamp(dot(p - a, e) / l, 0.0, 1.0) : 0;
    best = std::min(best, length(p - (a + e * s)));
  }
  return best;
}

// The polygons of a loaded shape, turned by a yaw the way the race view
// turns a piece, and placed at a world point.
void addpolygons(const s3::shape3drecord& r, fm::angle yaw, vec at, std::vector<polygon>& out) {
  const fm::matrix3 m = race::pipeline::makematrix(0, 0, yaw, 0);
  std::vector<vec> v(r.vertexcount);
  for (int i = 0; i < r.vertexcount; ++i) {
    const fm::vector3 c{static_cast<int16_t>(pc::peek16(r.vertices + 6 * i)),
                        static_cast<int16_t>(pc::peek16(r.vertices + 6 * i + 2)),
                        static_cast<int16_t>(pc::peek16(r.vertices + 6 * i + 4))};
    fm::vector3 t;
    fm::rotatevector(c, m, t);
    v[static_cast<size_t>(i)] = vec{double(t.x), double(t.y), double(t.z)} + at;
  }
  pc::farptr p = r.primitives;
  for (uint8_t type; (type = pc::peek8(p)) != s3::endoflist;) {
    const int corners = s3::indexcount(type);
    const pc::farptr indices = p + 2 + r.paintsets;
    if (type >= s3::firstpolygon && type <= s3::lastpolygon) {
      polygon q;
      for (int k = 0; k < corners; ++k) q.push_back(v[pc::peek8(indices + k)]);
      out.push_back(q);
    }
    p = indices + corners;
  }
}

class World : public ::testing::Test {
 protected:
  void SetUp() override {
    machine = std::make_unique<pc::scopedmachine>(testsupport::samplegameoptions());
    engine::memory::initmemory();
    race::pipeline::initrender();
    track = testsupport::reservetrack();
    race::ground::settrack(track);
    race::ground::loadsurfaces(engine::texts::openresource("game"));
    ASSERT_EQ(rs::loadtrackshapes(), 0);
  }
  void TearDown() override {
    rs::freetrackshapes();
    machine.reset();
  }

  // The piece alone on the grid at (column, row), on terrain t.
  void lay(uint8_t code, uint8_t terrain) {
    for (int row = 0; row < 30; ++row)
      for (int column = 0; column < 30; ++column) {
        testsupport::laytile(track, column, row, 0);
        testsupport::layterrain(track, column, row, terrain);
      }
    testsupport::laypiece(track, column, row, code);
  }

  std::unique_ptr<pc::scopedmachine> machine;
  pc::farptr track;
  static constexpr int column = 14, row = 14;
};

// Where a car on the ground query's surface under (x, z) would stand, seen
// from a point at height h: a point of its surface plane (found along the
// plane's normal) that the query itself reports as driven on.
bool surfacepoint(int16_t x, int16_t h, int16_t z, vec& out) {
  namespace g = race::ground;
  const g::vector3 p{x, h, z};
  const g::groundresult& r = g::groundquery(p, p);
  if (r.surface < 1 || r.surface > 3) return false;
  const int16_t plane = r.planeindex;
  const vec n = vec{double(r.plane.normalx), double(r.plane.normaly), double(r.plane.normalz)} * (1.0 / 8192);
  const double d = g::heightabovesurface(plane, x, h, z);
  if (std::fabs(d) > 150) return false;
  // Plane indices below 4 measure straight up.
  const vec up = plane < 4 ? vec{0, 1, 0} : n;
  const vec s = vec{double(x), double(h), double(z)} - up * d;
  const vec above = s + up * 4;
  const g::vector3 q{static_cast<int16_t>(std::lround(above.x)), static_cast<int16_t>(std::lround(above.y)),
                     static_cast<int16_t>(std::lround(above.z))};
  const g::groundresult& again = g::groundquery(q, q);
  if (again.surface < 1 || again.surface > 3 || again.planeindex != plane) return false;
  out = s;
  return true;
}

// For each piece a car can drive on: the worst distance from a point of the
// ground query's surface to the drawn shapes of the piece and its companion,
// at full and at low detail; on slopes the piece's slope form.
TEST_F(World, EveryDrivenSurfaceIsDrawnWhereTheGroundPutsIt) {
  struct placement {
    uint8_t code, terrain;
  };
  std::vector<placement> pieces;
  for (int code = 1; code < 182; ++code) {
    const pt::piecerecord& p = pt::piece(static_cast<uint8_t>(code));
    if (p.geometry <= 35 && p.shape && !pt::iscarshape(p.shape)) pieces.push_back({static_cast<uint8_t>(code), 0});
  }
  for (uint8_t terrain = 7; terrain <= 10; ++terrain)
    for (int code = 1; code < 182; ++code)
      if (pt::slopeelement(terrain, static_cast<uint8_t>(code))) pieces.push_back({static_cast<uint8_t>(code), terrain});
  ASSERT_GT(pieces.size(), 150u);

  // A full shape lies on the ground's planes to a few units; a low one is
  // seen from two cells away and more, where a few tens are a pixel.
  constexpr double fulltolerance = 6, lowtolerance = 32;
  for (const placement& piece : pieces) {
    lay(piece.code, piece.terrain);
    const uint8_t drawn = piece.terrain ? pt::slopeelement(piece.terrain, piece.code) : piece.code;
    const pt::piecerecord& p = pt::piece(drawn);
    int16_t rx, rz;
    race::ground::referencepoint(column, row, piece.code, rx, rz);
    std::vector<polygon> full, low;
    for (const pt::piecerecord* r : {&p, p.companion ? &pt::piece(p.companion) : nullptr}) {
      if (!r) continue;
      addpolygons(*rs::shapeof(r->shape), static_cast<fm::angle>(r->orientation), {double(rx), 0, double(rz)}, full);
      if (r->lowshape)
        addpolygons(*rs::shapeof(r->lowshape), static_cast<fm::angle>(r->orientation), {double(rx), 0, double(rz)}, low);
    }
    const int left = 1024 * column, near = 1024 * (29 - row - (p.cells & pt::tworows ? 1 : 0));
    const int width = p.cells & pt::twocolumns ? 2048 : 1024, depth = p.cells & pt::tworows ? 2048 : 1024;
    double worstfull = 0, worstlow = 0;
    vec wherefull{}, wherelow{};
    int points = 0;
    for (int dz = 8; dz < depth; dz += 24)
      for (int dx = 8; dx < width; dx += 24)
        for (int16_t h : {0, 120, 240, 360, 480, 600, 720, 840, 980}) {
          vec s;
          if (!surfacepoint(static_cast<int16_t>(left + dx), h, static_cast<int16_t>(near + dz), s)) continue;
          ++points;
          auto nearest = [&](const std::vector<polygon>& shapes) {
            double best = 1e9;
            for (const polygon& q : shapes) best = std::min(best, distanceto(q, s));
            return best;
          };
          const double f = nearest(full), l = nearest(low);
          if (f > worstfull) worstfull = f, wherefull = s;
          if (l > worstlow) worstlow = l, wherelow = s;
        }
    const std::string name = "code " + std::to_string(piece.code) + " on terrain " + std::to_string(piece.terrain) +
                             " (" + pt::trackshapenames[p.shape - 1] + ")";
    EXPECT_GT(points, 50) << name;
    EXPECT_LE(worstfull, fulltolerance) << name << " full detail " << worstfull << " away at (" << wherefull.x - rx << ", " << wherefull.y
                                        << ", " << wherefull.z - rz << ") from the reference point";
    EXPECT_LE(worstlow, lowtolerance) << name << " low detail " << worstlow << " away at (" << wherelow.x - rx << ", " << wherelow.y << ", "
                                      << wherelow.z - rz << ") from the reference point";
  }
}

// The bounding box of a shape: its first eight vertices (four when flat).
std::array<double, 6> boundsof(const s3::shape3drecord& r) {
  std::array<double, 6> b{1e9, 1e9, 1e9, -1e9, -1e9, -1e9};
  for (int i = 0; i < std::min<int>(r.vertexcount, 8); ++i)
    for (int a = 0; a < 3; ++a) {
      const double c = static_cast<int16_t>(pc::peek16(r.vertices + 6 * i + 2 * a));
      b[a] = std::min(b[a], c), b[a + 3] = std::max(b[a + 3], c);
    }
  return b;
}

// Each "z" shape stands for the name before it in the table: fewer primitives
// in about the same box, so that a far piece keeps its outline.
TEST_F(World, LowDetailShapesAreLighterAndKeepTheirSize) {
  int pairs = 0;
  for (int i = 0; i + 1 < pt::trackshapecount; ++i) {
    const std::string full = pt::trackshapenames[i], low = pt::trackshapenames[i + 1];
    if (low[0] != 'z' || full[0] == 'z') continue;
    ++pairs;
    const s3::shape3drecord &f = rs::trackshape(i), &l = rs::trackshape(i + 1);
    EXPECT_LT(l.primitivecount, f.primitivecount) << low;
    const auto bf = boundsof(f), bl = boundsof(l);
    for (int a = 0; a < 6; ++a) EXPECT_NEAR(bl[a], bf[a], 0.15 * (bf[a % 3 + 3] - bf[a % 3]) + 24) << low << " axis " << a;
  }
  EXPECT_GE(pairs, 40);
}

// Every car of the game folder: its seven shapes, paint sets to choose from,
// and in "car1" the four wheels on vertices 8 to 31 (front left, front
// right, rear right, rear left), each drawn by one wheel primitive.
TEST_F(World, EveryCarHasItsShapesAndWheels) {
  int cars = 0;
  for (const auto& entry : std::filesystem::directory_iterator(testsupport::gamedir())) {
    const std::string file = entry.path().filename().string();
    if (file.rfind("qx", 0) != 0 || entry.path().extension() != ".p3s") continue;
    ++cars;
    const std::string id = file.substr(2, 4);
    rs::loadcarshapes(id.c_str(), "\xff");
    for (int item = 0; item < rs::carshapecount; ++item)
      EXPECT_GT(rs::carshape(0, item).primitivecount, 0) << id << " " << rs::carshapenames[item];
    const s3::shape3drecord& car = rs::carshape(0, rs::carmiddle);
    EXPECT_GE(car.paintsets, 2) << id;
    ASSERT_GE(car.vertexcount, 32) << id;
    auto at = [&](int v, int axis) { return static_cast<int16_t>(pc::peek16(car.vertices + 6 * v + 2 * axis)); };
    const int sides[4] = {-1, 1, 1, -1}, ends[4] = {1, 1, -1, -1};
    for (int wheel = 0; wheel < 4; ++wheel)
      for (int k = 0; k < 6; ++k) {
        const int v = 8 + 6 * wheel + k;
        EXPECT_EQ(at(v, 0) > 0 ? 1 : -1, sides[wheel]) << id << " vertex " << v;
        EXPECT_EQ(at(v, 2) > 0 ? 1 : -1, ends[wheel]) << id << " vertex " << v;
        EXPECT_GE(at(v, 1), 0) << id << " vertex " << v;
      }
    int wheels = 0;
    pc::farptr p = car.primitives;
    for (uint8_t type; (type = pc::peek8(p)) != s3::endoflist; p = p + 2 + car.paintsets + s3::indexcount(type)) {
      if (type != s3::wheeltype) continue;
      const int first = pc::peek8(p + 2 + car.paintsets);
      EXPECT_EQ(first, 8 + 6 * wheels) << id;
      ++wheels;
    }
    EXPECT_EQ(wheels, 4) << id;
    rs::freecarshapes();
  }
  EXPECT_GE(cars, 4);
}


struct area {
  int x, y, width, height;
  bool holds(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};
area areaof(pc::farptr file, const char* key, bool placed) {
  const pc::farptr s = engine::resources::locateshape(file, key);
  return {placed ? static_cast<int16_t>(pc::peek16(s + 8)) : 0, placed ? static_cast<int16_t>(pc::peek16(s + 10)) : 0,
          pc::peek16(s), pc::peek16(s + 2)};
}

// The car's instrument geometry against its pictures: needles and figures
// inside the panel they are drawn into, the knob inside the gear box, the
// marker on the straight wheel. Geometry made for another layout puts them
// on the dash or clips them away.
void expectinstrumentsontheirpictures(const std::string& id) {
  const race::cardata& d = race::car(race::playercar);
  const pc::farptr pictures = engine::loading::loadwithretry(engine::loading::packedshapefile, ("qxda" + id).c_str());
  const area panel = areaof(pictures, "ins2", false), box = areaof(pictures, "gbox", true), wheel = areaof(pictures, "whl2", true);
  auto needle = [&](const char* what, int pivotx, int pivoty, int length, const uint8_t* ends) {
    EXPECT_TRUE(panel.holds(pivotx, pivoty)) << id << " " << what << " pivot";
    for (int i = 0; i < length; ++i) EXPECT_TRUE(panel.holds(ends[2 * i], ends[2 * i + 1])) << id << " " << what << " " << i;
  };
  if (d.speedopivoty == 0) {
    const area figure = areaof(engine::loading::loadwithretry(engine::loading::shapefile, ("qxdb" + id).c_str()), "dig8", false);
    for (int k = 0; k < 3; ++k) {
      const int x = d.speedoneedle[2 * k], y = d.speedoneedle[2 * k + 1];
      EXPECT_TRUE(panel.holds(x, y) && panel.holds(x + figure.width - 1, y + figure.height - 1)) << id << " figure " << k;
    }
  } else {
    needle("speedometer", d.speedopivotx, d.speedopivoty, d.speedolength, d.speedoneedle);
  }
  needle("rev counter", d.revpivotx, d.revpivoty, d.revlength, d.revneedle);
  for (int g = 0; g <= d.gears; ++g) EXPECT_TRUE(box.holds(d.knob[g][0], d.knob[g][1])) << id << " knob of gear " << g;
  EXPECT_TRUE(wheel.holds(d.steeringmarkers[0], d.steeringmarkers[1])) << id << " marker";
}

// Every car's cockpit, drawn as the race draws it: the race loads the
// dashboard of whichever car the player drives (a missing picture file
// would keep the player in the disk box), and each car sits in its own.
TEST(Cockpits, EveryCarHasItsDashboard) {
  const std::filesystem::path folder = testsupport::gamedir();
  std::vector<std::string> ids;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string file = entry.path().filename().string();
    if (file.rfind("qx", 0) == 0 && entry.path().extension() == ".p3s") ids.push_back(file.substr(2, 4));
  }
  ASSERT_GE(ids.size(), 4u);
  std::vector<uint32_t> dashboards;
  for (const std::string& id : ids) {
    ASSERT_TRUE(std::filesystem::exists(folder / ("qxda" + id + ".XVS"))) << id;
    ASSERT_TRUE(std::filesystem::exists(folder / ("qxdb" + id + ".XVS"))) << id;
    pc::machineoptions o;
    o.gamedir = folder;
    o.mirrortext = false;
    pc::scopedmachine machine(o);
    engine::memory::initmemory();
    ASSERT_EQ(racedrawing::preparetrack("DEFAULT"), "");
    std::string upper = id;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::memcpy(frontend::gamesetup::currentsetup().playercar, upper.data(), 4);
    race::loadcarsim(engine::texts::openresource(("car" + id).c_str()), race::playercar);
    racedrawing::preparescreen();
    racedrawing::loaddrawing();
    racedrawing::raceframes frames;
    frames.layout(race::viewsettings::cockpit);
    frames.frame();
    testsupport::keepscreen("cockpit-" + id + ".png");
    EXPECT_GT(race::dashboard::currentlayout().viewbottom, 100) << id;
    expectinstrumentsontheirpictures(id);
    const pc::screenimage shown = pc::screen();
    dashboards.push_back(testsupport::fnv(reinterpret_cast<const uint8_t*>(&shown.pixels[320 * 150]), 4 * 320 * 50));
  }
  // Each car's dashboard is its own.
  for (size_t i = 0; i < dashboards.size(); ++i)
    for (size_t j = i + 1; j < dashboards.size(); ++j) EXPECT_NE(dashboards[i], dashboards[j]) << ids[i] << " " << ids[j];
}

// The most primitives one frame of a sample track could queue: for every
// camera cell and heading, everything the race view would add at the
// finest detail (terrain, plateau blocks, pieces, companions, border
// fences on the border), both cars at full detail, two signs, the start
// truck by a start line and the clouds. Staying inside the pipeline's list means no frame of
// these tracks loses its nearest cells.
TEST_F(World, EveryViewOfTheSampleTracksFitsThePolygonList) {
  namespace tl = race::tilelist;
  auto count = [](uint16_t reference) {
    const s3::shape3drecord* s = rs::shapeof(reference);
    return s ? static_cast<int>(s->primitivecount) : 0;
  };
  auto named = [](const char* name) {
    for (int i = 0; i < pt::trackshapecount; ++i)
      if (std::string(pt::trackshapenames[i]) == name) return static_cast<int>(rs::trackshape(i).primitivecount);
    return 0;
  };
  rs::loadcarshapes("COUN", "BULL");
  // Two signs at most stand in the cells of one view, and three clouds at
  // most in the quarter of the sky where clouds are drawn.
  const int fixed = 2 * rs::carshape(0, rs::carfull).primitivecount + 2 * std::max(named("sigl"), named("sigr")) +
                    3 * std::max({named("cld1"), named("cld2"), named("cld3")});
  const int fence = std::max(named("fenc"), named("cfen"));
  int worst = 0;
  std::string where;
  for (const char* name : {"DEFAULT", "CITY", "DAREDEVL", "HIGHLAND", "ICEPIPE", "LAKESIDE"}) {
    ASSERT_TRUE(frontend::gamesetup::readtrack((std::string(name) + ".trk").c_str(), track, false)) << name;
    for (int row = 0; row < 30; ++row)
      for (int column = 0; column < 30; ++column)
        for (int octant = 0; octant < tl::octants; ++octant) {
          tl::cell cells[tl::entries];
          tl::gather(column, row, static_cast<int16_t>(128 * octant + 64), 0, column, row, cells);
          int total = fixed;
          for (const tl::cell& c : cells) {
            if (c.mark != tl::drawn) continue;
            const bool low = c.distance >= 1;
            const int footprint = (c.cells & pt::tworows ? 2 : 1) * (c.cells & pt::twocolumns ? 2 : 1);
            const bool border = c.column == 0 || c.row == 0 || c.column + (c.cells & pt::twocolumns ? 1 : 0) == 29 ||
                                c.row + (c.cells & pt::tworows ? 1 : 0) == 29;
            if (border) total += footprint * fence;
            if (!c.tile) {
              if (c.terrain) total += count(pt::piece(pt::terrainrecordbase + c.terrain).shape);
              continue;
            }
            const pt::piecerecord& p = pt::piece(c.tile);
            if (p.geometry == 0) total += named("truk");  // the start truck stands by the line
            if (c.terrain == 6) total += footprint * named("high");
            else if (c.terrain) total += footprint * count(pt::piece(pt::terrainrecordbase + c.terrain).shape);
            if (p.companion) total += count(low ? pt::piece(p.companion).lowshape : pt::piece(p.companion).shape);
            total += count(low ? p.lowshape : p.shape);
          }
          if (total > worst) worst = total, where = std::string(name) + " cell " + std::to_string(column) + ", " +
                                                    std::to_string(row) + " octant " + std::to_string(octant);
        }
  }
  EXPECT_LE(worst, race::pipeline::maxentries) << where;
  rs::freecarshapes();
}

// Each sample track at its start line, the orbiting camera on the player's
// car with an opponent beside it: looked at once as PNG (VORTAG_GOLDEN_DIR), then held
// by checksum.
TEST(SampleTrackViews, GoldenFramesAtTheStart) {
  struct golden {
    const char* track;
    uint32_t checksum;
  };
  const golden shots[] = {{"DEFAULT", 2543897558u}, {"CITY", 1380847869u},    {"DAREDEVL", 2728019136u},
                           {"HIGHLAND", 1878067761u}, {"ICEPIPE", 3110422244u}, {"LAKESIDE", 2971657824u}};
  for (const golden& g : shots) {
    pc::scopedmachine machine(testsupport::samplegameoptions());
    engine::memory::initmemory();
    ASSERT_EQ(racedrawing::preparetrack(g.track, 1), "") << g.track;
    racedrawing::preparescreen();
    racedrawing::loaddrawing();
    race::racetimer::flags().rollincounter = 500;
    racedrawing::raceframes frames;
    frames.layout(race::viewsettings::orbit);
    frames.frame();
    testsupport::keepscreen(std::string("start-") + g.track + ".png");
    EXPECT_EQ(testsupport::screensum(), g.checksum) << g.track;
  }
}

}  // namespace
