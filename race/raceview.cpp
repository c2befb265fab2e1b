/*
 * Draws one frame of the 3D race view. The camera is set first, since the later steps work from
 * the eye position and the camera matrix; then the cells in sight add their terrain, pieces, signs
 * and cars to one polygon list, which is drawn over the horizon, with explosions and messages on
 * top. Within a cell flat things are added at once, while standing ones wait in a queue sorted by
 * depth. A shared frame record carries the state between the steps, and a full polygon list sets a
 * flag in it that stops further adding.
 */
#include "race/raceview.h"

#include <algorithm>

#include "engine/display.h"
#include "engine/fixmath.h"
#include "frontend/gamesetup.h"
#include "platform/modulestate.h"
#include "race/camera.h"
#include "race/cardata.h"
#include "race/ground.h"
#include "race/horizon.h"
#include "race/messages.h"
#include "race/pipeline.h"
#include "race/raceshapes.h"
#include "race/racetimer.h"
#include "race/simulation.h"
#include "race/tilelist.h"
#include "race/trackpath.h"
#include "race/viewsettings.h"
#include "race/wheels.h"

using engine::display::driverentries;

namespace race::raceview {
namespace {

namespace fm = engine::fixmath;
namespace pt = race::piecetable;
using pipeline::drawobject;
using tilelist::cell;

constexpr uint8_t kindother = 0, kindplayer = 2, kindopponent = 3;
constexpr uint8_t keepandground = 4 | pipeline::keeporder;  // flags 5: added at once, in file order
constexpr int queuelimit = 32;
constexpr int16_t carbias = 2048;
constexpr uint8_t playercode = 2, opponentcode = 3, signcode = 212, fencecode = 214, cornerfencecode = 215;
constexpr uint8_t highcode = 221, debrisbase = 234;
constexpr uint8_t plateau = 6;
constexpr uint8_t offroad = 4;
constexpr uint8_t crashevent = 1, sinkevent = 2;
constexpr uint8_t animated = 255;
constexpr int16_t cloudazimuths[8] = {30, 200, 320, 400, 530, 700, 880, 960};
constexpr int cloudshapes[8] = {46, 47, 48, 46, 47, 48, 46, 47};  // "cld1".."cld3" of the track shapes
constexpr uint8_t phases[16] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};

struct queued {
  drawobject object;
  uint8_t kind;
};

// What one frame knows of a car.
struct carview {
  // drawn says that the view may show the car, found that a listed cell holds it; addcar needs
  // both.
  bool drawn = false;
  bool found = false;
  int column = 0, row = 0;
  int16_t bias = 0;
  bool explodes = false;
  // Used without partial update, where the polygons of a crashed car grow it for the explosion.
  screenrect own = dirtyrects::emptyrect;
};

struct frame {
  int page;
  screenrect view;
  camera::eyeview eye;
  int16_t heading;
  uint8_t animation;
  bool partial;
  uint8_t detail;
  cell cells[tilelist::entries];
  carview cars[2];
  bool full = false;
  int startcolumn, startrow;
  queued queue[queuelimit];
  int16_t keys[queuelimit];
  // Holds the queue indices that the sort arranges, so the objects themselves stay where they were
  // put.
  int16_t order[queuelimit];
  int count = 0;
};

struct raceviewstate {
  pc::farptr explosions[3];
  int16_t heading = 0;
  frame drawing;  // the frame being drawn
};
pc::modulestate<raceviewstate> self;

using engine::fixmath::wrap16;

const simstate& sim() { return simulation::state(); }
const carstate& carof(int which) { return which ? sim().opponent : sim().player; }
bool hasopponent() { return frontend::gamesetup::currentsetup().opponent != 0; }

screenrect* slotrect(frame& f, int slot) { return f.partial ? &dirtyrects::workingslots()[slot] : nullptr; }

// An object at a world point.
drawobject objectat(const frame& f, const pipeline::shape3drecord* shape, int16_t x, int16_t y, int16_t z, int16_t yaw,
                    int16_t radius, uint8_t paint, uint8_t flags, int slot, frame& mutablef) {
  drawobject o{};
  // Objects are handed on relative to the eye but still in world axes; queueobject turns only a
  // copy to get the depth.
  o.x = wrap16(x - f.eye.eye.x), o.y = wrap16(y - f.eye.eye.y), o.z = wrap16(z - f.eye.eye.z);
  o.shape = shape;
  o.yaw = yaw;
  o.radius = radius;
  o.paintset = paint;
  o.rect = slotrect(mutablef, slot);
  o.flags = static_cast<uint8_t>(flags | (o.rect ? pipeline::growrect : 0));
  return o;
}

// An object without a shape is passed over, and once the list is full nothing more is tried.
void addnow(frame& f, const drawobject& o) {
  if (f.full || !o.shape) return;
  if (pipeline::addshape(o) == pipeline::listfull) f.full = true;
}

// The key is the depth along the camera axis plus the bias, so a bias above 0 makes an object
// count as farther than it is and one below 0 as nearer. Objects beyond 32 in a cell are dropped.
void queueobject(frame& f, const drawobject& o, int16_t bias, uint8_t kind) {
  if (!o.shape || f.count >= queuelimit) return;
  fm::vector3 at;
  fm::rotatevector({o.x, o.y, o.z}, pipeline::cameramatrix(), at);
  f.queue[f.count] = {o, kind};
  f.keys[f.count] = wrap16(bias + at.z);
  f.order[f.count] = static_cast<int16_t>(f.count);
  ++f.count;
}

const pipeline::shape3drecord* shapeofrecord(const pt::piecerecord& r, bool low) {
  return raceshapes::shapeof(low ? r.lowshape : r.shape);
}

uint8_t paintof(const frame& f, const pt::piecerecord& r) { return r.surface == animated ? f.animation : r.surface; }

int16_t cellcentrex(int column) { return wrap16(1024 * column + 512); }
// Rows count against z: row 29 has its centre at z = 512 and row 0 at 29 * 1024 + 512 = 30208,
// which still fits 16 bits.
int16_t cellcentrez(int row) { return wrap16(1024 * (29 - row) + 512); }
int16_t heightof(uint8_t terrain) { return terrain == plateau ? plateauheight : 0; }

// Step 2: the camera, the animation phase and which way up it is.
void setupcamera(frame& f) {
  const viewsettings::settings& s = viewsettings::current();
  const int which = s.followopponent && hasopponent() ? 1 : 0;
  f.eye = camera::viewof(s.cameraview, which);
  f.heading = pipeline::setcamera(f.eye.roll, f.eye.pitch, f.eye.yaw, f.view, false);
  const uint16_t tick = sim().stats.tick;
  // While the tick is 0 the timer's own count keeps the animation going. A tick of 22 gives 22 &
  // 15 = 6, phase 1.
  f.animation = phases[(tick != 0 ? tick : racetimer::flags().tickperiods) & 15];
}

// A vector straight ahead, turned by roll and pitch alone, keeps a z of 1 or more unless the
// camera has tipped to the vertical or past it.
bool upright(const frame& f) {
  fm::vector3 v;
  fm::rotatevector({0, 0, 1000}, pipeline::makematrix(f.eye.roll, f.eye.pitch, 0, 1), v);
  return v.z >= 1;
}

// Step 3: clouds at detail 0, far beyond everything.
void addclouds(frame& f) {
  const fm::matrix3 rollpitch = pipeline::makematrix(f.eye.roll, f.eye.pitch, 0, 1);
  for (int i = 0; i < 8; ++i) {
    const int16_t a = wrap16((cloudazimuths[i] + f.heading + viewsettings::current().cloudazimuth) & 1023);
    // Angles run to 1024 for a full turn, so only clouds within about 47 degrees either side of
    // straight ahead go on. With no extra azimuth and a heading of 100, the cloud at 30 makes 130
    // and stays, while the one at 200 makes 300 and is skipped.
    if (a >= 135 && a < 890) continue;
    fm::vector3 p, q;
    fm::rotatevector({0, wrap16(2790 - f.eye.eye.y), 15000}, pipeline::makematrix(0, 0, a, 0), p);
    // All clouds get the same depth before roll and pitch are applied, which puts them on one flat
    // plane ahead.
    p.z = 15000;
    fm::rotatevector(p, rollpitch, q);
    if (q.z < 201) continue;
    drawobject o{};
    o.x = q.x, o.y = q.y, o.z = q.z;
    o.shape = &raceshapes::trackshape(cloudshapes[i]);
    o.yaw = wrap16(-f.heading);
    o.radius = 1024;
    o.rect = slotrect(f, dirtyrects::cloudslot);
    o.flags = static_cast<uint8_t>(7 | (o.rect ? pipeline::growrect : 0));
    addnow(f, o);
  }
}

// Step 5: which cell each car belongs to, and its depth bias.
void findcars(frame& f) {
  const viewsettings::settings& s = viewsettings::current();
  for (int which = 0; which < 2; ++which) {
    carview& cv = f.cars[which];
    cv = {};
    const carstate& car = carof(which);
    const bool cockpit = s.cameraview == viewsettings::cockpit && (s.followopponent != 0) == (which == 1);
    if ((which == 1 && !hasopponent()) || cockpit || car.eventstate == sinkevent || !raceshapes::carloaded(which))
      continue;
    cv.drawn = true;
    fm::matrix3 m;
    wheels::carrotation(car, m);
    int best = -1;
    for (int w = 0; w < 4; ++w) {
      const int16_t* o = race::car(which).wheeloffset[w];
      fm::vector3 d;
      fm::rotatevector({o[0], o[1], o[2]}, m, d);
      // A car position has 6 more fraction bits than a world point, so >> 6 gives world units and
      // >> 16 the cell of 1024 units.
      const int column = static_cast<int>((car.x + d.x) >> 16), row = 29 - static_cast<int>((car.z + d.z) >> 16);
      // Only entries after the best so far are tried, so the car ends up in the latest listed cell
      // that any of its wheels stands in.
      for (int i = tilelist::entries - 1; i > best; --i) {
        const cell& c = f.cells[i];
        if (c.mark != tilelist::skipped && c.listcolumn == column && c.listrow == row) {
          best = i;
          cv.column = column, cv.row = row;
          break;
        }
      }
    }
    cv.found = best >= 0;
    const bool offtheroad = std::all_of(car.wheelsurface, car.wheelsurface + 4, [](uint8_t k) { return k == offroad; });
    // With all four wheels off the road the bias stays 0, and depth alone orders the car.
    if (!cv.found || offtheroad) continue;
    fm::vector3 up, seen;
    fm::rotatevector({0, 30000, 0}, m, up);
    fm::rotatevector(up, pipeline::cameramatrix(), seen);
    // An up vector pointing away from the camera means that the car is seen from below, where the
    // road lies in front of it, so it must count as farther: +2048. Otherwise it gets -2048 and
    // goes over the road.
    cv.bias = seen.z >= 1 ? carbias : wrap16(-carbias);
  }
}

// Step 6a: the fence along the grid's border.
void addfences(frame& f, const cell& c, bool low) {
  const bool allowed = f.detail == 0 || (f.cars[0].found && c.contains(f.cars[0].column, f.cars[0].row));
  if (!allowed) return;
  for (int dc = 0; dc < 2; ++dc)
    for (int dr = 0; dr < 2; ++dr) {
      const int column = c.column + dc, row = c.row + dr;
      // A piece of several cells is handled in one go, so the fences of its other cells are added
      // with it.
      if ((dc || dr) && !c.contains(column, row)) continue;
      int position = -1;
      if (row == 0) position = column == 29 ? 1 : column == 0 ? 7 : 0;
      else if (row == 29) position = column == 29 ? 3 : column == 0 ? 5 : 4;
      else if (column == 29) position = 2;
      else if (column == 0) position = 6;
      if (position < 0) continue;
      // Positions run round the grid, even for sides and odd for corners. Column 0, row 0 is
      // position 7: a corner piece turned by 256 * (7 / 2) = 768, three quarter turns.
      const pt::piecerecord& r = pt::piece(position % 2 ? cornerfencecode : fencecode);
      drawobject o = objectat(f, shapeofrecord(r, low), cellcentrex(column), 0, cellcentrez(row), wrap16(256 * (position / 2)),
                              1024, 0, keepandground, dirtyrects::groundslot, f);
      addnow(f, o);
    }
}

void addterrain(frame& f, int column, int row, uint8_t terrain) {
  if (terrain == 0) return;
  const pt::piecerecord& r = pt::piece(pt::terrainrecordbase + terrain);
  const int16_t h = heightof(terrain);
  addnow(f, objectat(f, shapeofrecord(r, false), cellcentrex(column), h, cellcentrez(row), static_cast<int16_t>(r.orientation),
                     1024, paintof(f, r), keepandground, h ? dirtyrects::objectslot : dirtyrects::groundslot, f));
}

// Step 6b and c: terrain, plateau blocks, companion and piece. Returns the
// car biases' adjustment: whether the piece was queued and how.
struct piecequeueing {
  bool queued = false;
  // Set when the companion stands up and goes through the queue with the piece; drawcell reads it
  // to shift the cars' biases.
  bool waitingcompanion = false;
};

piecequeueing addpiece(frame& f, const cell& c, bool low) {
  piecequeueing q;
  const int16_t height = heightof(c.terrain);
  if (c.tile >= 105 && c.tile <= 108) {
    for (int k = 0; k < 4; ++k) {
      const int column = c.column + (k & 1), row = c.row + (k >> 1);
      addterrain(f, column, row, ground::terrainat(column, row));
    }
  } else if (!(c.terrain == plateau && c.tile != 0)) {
    addterrain(f, c.column, c.row, c.terrain);
  }
  if (c.tile == 0) return q;
  int16_t x, z;
  ground::referencepoint(c.column, c.row, c.tile, x, z);
  // Under a piece the plateau is built from blocks, one for each cell, in place of the terrain
  // shape.
  if (c.terrain == plateau) {
    const pt::piecerecord& high = pt::piece(highcode);
    const int rows = c.cells & pt::tworows ? 2 : 1, columns = c.cells & pt::twocolumns ? 2 : 1;
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < columns; ++j) {
        // Two rows lie at -512 and +512 from the reference point, a single one right on it; the
        // same goes for columns.
        const int16_t dz = wrap16(rows == 2 ? 1024 * i - 512 : 0), dx = wrap16(columns == 2 ? 1024 * j - 512 : 0);
        addnow(f, objectat(f, shapeofrecord(high, false), wrap16(x + dx), height, wrap16(z + dz), 0, 2048, 0, keepandground,
                           dirtyrects::objectslot, f));
      }
  }
  const pt::piecerecord& p = pt::piece(c.tile);
  const int16_t radius = c.cells ? 1024 : 2048;
  auto place = [&](const pt::piecerecord& r, int slot) {
    return objectat(f, shapeofrecord(r, low), x, height, z, static_cast<int16_t>(r.orientation), radius, paintof(f, r),
                    static_cast<uint8_t>(r.groundlevel | 4), slot, f);
  };
  drawobject companion{};
  if (p.companion != 0) {
    const pt::piecerecord& cr = pt::piece(p.companion);
    companion = place(cr, cr.groundlevel ? dirtyrects::groundslot : dirtyrects::objectslot);
    if (cr.groundlevel) addnow(f, companion);
    else q.waitingcompanion = true;
  }
  // A flat piece needs no sorting: it is added now, queued stays false and the cars in the cell
  // keep a bias of 0.
  if (p.groundlevel) {
    addnow(f, place(p, dirtyrects::groundslot));
    q.waitingcompanion = false;
    return q;
  }
  queueobject(f, place(p, dirtyrects::objectslot), 0, kindother);
  q.queued = true;
  // With 2048 taken off its depth, the companion counts as nearer than the piece it belongs to.
  if (q.waitingcompanion) queueobject(f, companion, wrap16(-carbias), kindother);
  return q;
}

// Step 6d: a sign standing in the cell, or the debris it flew apart into.
void addsigns(frame& f, const cell& c) {
  const trackpath::pathtables& t = trackpath::tables();
  const int signs = std::min<int>(trackpath::summary().signcount, trackpath::maxsigns);
  for (int k = 0; k < 4; ++k) {
    const int column = c.column + (k & 1), row = c.row + (k >> 1);
    if (k && !c.contains(column, row)) continue;
    // Row 0 and column 5 read byte 30 * 29 + 5 = 875; a number not below signs means that no sign
    // is drawn there.
    const uint8_t sign = pc::peek8(t.signmap + (30 * (29 - row) + column));
    if (sign >= signs) continue;
    const pc::farptr p = t.signs + 6 * sign;
    const int16_t x = wrap16(pc::peek16(p)), y = wrap16(pc::peek16(p + 2)), z = wrap16(pc::peek16(p + 4));
    if (!sim().objecthit[sign]) {
      const pt::piecerecord& r = pt::piece(signcode + (pc::peek8(t.signkind + sign) & 1));
      queueobject(f, objectat(f, shapeofrecord(r, false), x, y, z, wrap16(pc::peek16(t.signyaw + 2 * sign)), 100, 0, 4,
                              dirtyrects::objectslot, f),
                  0, kindother);
      continue;
    }
    if (!sim().debrisactive) continue;
    for (int d = 0; d < debrispieces; ++d) {
      // Owners 0 and 1 are the cars, so sign 0 owns its debris as 2. Pieces with a speed of 0 are
      // not drawn.
      if (sim().debrisspeed[d] == 0 || sim().debrisowner[d] != sign + 2) continue;
      const pt::piecerecord& r = pt::piece(debrisbase + (sim().debriskind[d] & 3));
      drawobject o = objectat(f, shapeofrecord(r, false), wrap16(x + (sim().debrisx[d] >> 6)), wrap16(y + (sim().debrisy[d] >> 6)),
                              wrap16(z + (sim().debrisz[d] >> 6)), 0, 100, 0, 4, dirtyrects::objectslot, f);
      o.roll = sim().debrisspina[d], o.pitch = sim().debrisspinb[d];
      queueobject(f, o, 0, kindother);
    }
  }
}

// Step 6e: a car and the debris it flew apart into.
void addcar(frame& f, const cell& c, int which, int16_t bias) {
  const carview& cv = f.cars[which];
  if (!cv.drawn || !cv.found || !c.contains(cv.column, cv.row)) return;
  const carstate& car = carof(which);
  const frontend::gamesetup::gamesetup& setup = frontend::gamesetup::currentsetup();
  const uint8_t paint = which ? setup.opponentpaint : setup.playerpaint;
  const int slot = which ? dirtyrects::opponentslot : dirtyrects::playerslot;
  if (sim().debrisactive)
    for (int d = 0; d < debrispieces; ++d) {
      if (sim().debrisspeed[d] == 0 || sim().debrisowner[d] != which) continue;
      const pt::piecerecord& r = pt::piece(debrisbase + sim().debriskind[d]);
      drawobject o = objectat(f, shapeofrecord(r, false), wrap16((car.x + sim().debrisx[d]) >> 6),
                              wrap16((car.y + sim().debrisy[d]) >> 6), wrap16((car.z + sim().debrisz[d]) >> 6), 0, 100, paint,
                              4, dirtyrects::objectslot, f);
      o.roll = sim().debrisspina[d], o.pitch = sim().debrisspinb[d];
      queueobject(f, o, bias, kindother);
    }
  const bool low = c.distance >= 1 || f.detail >= 3;
  // The wheel vertices are written into the shape itself, so this must happen before drainqueue
  // adds the car. When the low shape is used, the work is saved.
  if (!low) raceshapes::animatecarwheels(which, car.steering, car.wheelspring);
  const pt::piecerecord& r = pt::piece(which ? opponentcode : playercode);
  drawobject o = objectat(f, shapeofrecord(r, low), wrap16(car.x >> 6), wrap16(car.y >> 6), wrap16(car.z >> 6), wrap16(-car.yaw), 300,
                          paint, 4, slot, f);
  o.roll = wrap16(-car.roll), o.pitch = wrap16(-car.pitch);
  // drawexplosions needs the area the car covered. With partial update the car's slot has it;
  // otherwise a rectangle is started here, which outlives the queue because it lies in the frame
  // record.
  if (!f.partial && car.eventstate == crashevent) {
    f.cars[which].own = dirtyrects::emptyrect;
    o.rect = &f.cars[which].own;
    o.flags |= pipeline::growrect;
  }
  queueobject(f, o, bias, which ? kindopponent : kindplayer);
}

// Step 6f: the truck the car rolls out of before the start.
void addtruck(frame& f) {
  const trackpath::pathsummary& s = trackpath::summary();
  const uint16_t k = racetimer::flags().rollincounter;
  const pipeline::shape3drecord& truck = raceshapes::trackshape(111);
  // The loop below writes vertices 8 to 11, so the shape must have them.
  if (truck.vertexcount < 12) return;
  const int16_t c = fm::fixmul(fm::cosine(wrap16(k)), 36), sn = fm::fixmul(fm::sine(wrap16(k)), 36);
  for (int v = 8; v < 12; ++v) {
    const pc::farptr p = truck.vertices + 6 * v;
    // Two pairs of vertices swing about points 36 to either side: at angle 0 both have x = 0 and z
    // = 56; at 256, a quarter turn, they have x = -36 and 36, and z = 92.
    pc::poke16(p, static_cast<uint16_t>(v < 10 ? c - 36 : 36 - c));
    pc::poke16(p + 4, static_cast<uint16_t>(sn + 56));
  }
  const int16_t a = s.startangle;
  // From the centre of the start cell this goes 36 units sideways, a quarter turn from the start
  // angle, and 438 back, half a turn from it.
  const int16_t x = wrap16(cellcentrex(s.startcolumn) + fm::fixmul(fm::sine(wrap16(a + 256)), 36) + fm::fixmul(fm::sine(wrap16(a + 512)), 438));
  const int16_t z = wrap16(cellcentrez(s.startrow) + fm::fixmul(fm::cosine(wrap16(a + 256)), 36) + fm::fixmul(fm::cosine(wrap16(a + 512)), 438));
  const uint8_t paint = static_cast<uint8_t>(std::min(k / 64, 3));
  queueobject(f, objectat(f, &truck, x, s.startonplateau ? plateauheight : 0, z, a, 1024, paint, 4, dirtyrects::objectslot, f),
              0, kindother);
}

// Step 6g: the cell's queue from far to near, the cars with their brake lights.
void drainqueue(frame& f) {
  if (f.count > 1) fm::sortbykey(static_cast<int16_t>(f.count), f.keys, f.order);
  for (int i = 0; i < f.count && !f.full; ++i) {
    const queued& q = f.queue[f.order[i]];
    if (q.kind == kindplayer || q.kind == kindopponent) {
      const int which = q.kind == kindopponent ? 1 : 0;
      // The brake light is a material chosen for this car alone and put back right after, or later
      // shapes would take it too.
      pipeline::setsignal(carof(which).brake ? 47 : 46);
      const int16_t result = pipeline::addshape(q.object);
      pipeline::setsignal(pipeline::signalmaterial);
      if (result == pipeline::queued && carof(which).eventstate == crashevent) f.cars[which].explodes = true;
      if (result == pipeline::listfull) f.full = true;
    } else {
      addnow(f, q.object);
    }
  }
  f.count = 0;
}

void drawcell(frame& f, const cell& c) {
  const bool low = c.distance >= 1;
  f.count = 0;
  addfences(f, c, low);
  const piecequeueing q = addpiece(f, c, low);
  addsigns(f, c);
  const bool start = c.contains(f.startcolumn, f.startrow);
  int16_t bias[2] = {0, 0};
  if (q.queued && !start) {
    // With a companion waiting, the player's car at -1024 lies between the piece at 0 and the
    // companion at -2048.
    bias[0] = q.waitingcompanion ? wrap16(-1024) : f.cars[0].bias;
    bias[1] = q.waitingcompanion ? wrap16(f.cars[1].bias - 1024) : f.cars[1].bias;
  }
  addcar(f, c, 0, bias[0]);
  addcar(f, c, 1, bias[1]);
  if (start && sim().clock == 0) addtruck(f);
  drainqueue(f);
}

// Step 8: the explosions of crashed cars, scaled to what they covered.
void drawexplosions(frame& f) {
  if (self.explosions[0].isnull()) return;
  for (int which = 0; which < 2; ++which) {
    if (!f.cars[which].explodes) continue;
    screenrect r = f.partial ? dirtyrects::workingslots()[which ? dirtyrects::opponentslot : dirtyrects::playerslot]
                             : f.cars[which].own;
    if (!dirtyrects::valid(r) || dirtyrects::intersectrect(r, f.view) != 0) continue;
    driverentries().setclip(r.left, r.right, r.top, r.bottom);
    const int frameindex = (sim().stats.tick / 4) % 3;
    const pc::farptr sprite = self.explosions[frameindex];
    const uint16_t width = static_cast<uint16_t>(pc::peek16(sprite) * driverentries().startup.pixelsperbyte);
    const int32_t size = std::max(r.right - r.left, r.bottom - r.top);
    // 256 is full size: an area 96 pixels along its longer side and a sprite 64 pixels wide give
    // 96 * 256 / 64 = 384, one and a half times.
    const uint16_t scale = width ? static_cast<uint16_t>(size * 256 / width) : 0;
    driverentries().zoomshapecliphot(scale, sprite, wrap16((r.left + r.right) / 2), wrap16((r.top + r.bottom) / 2));
    // Put back, or whatever is drawn next would be cut to the car's rectangle.
    driverentries().setclip(f.view.left, f.view.right, f.view.top, f.view.bottom);
  }
}

}  // namespace

void setexplosions(const pc::farptr frames[3]) {
  for (int i = 0; i < 3; ++i) self.explosions[i] = frames[i];
}

int16_t cameraheading() { return self.heading; }

void drawraceview(int page, const screenrect& view) {
  frame& f = self.drawing;
  f = {};
  f.page = page;
  f.view = view;
  f.partial = viewsettings::partialupdate();
  f.detail = viewsettings::detail();
  // Drawing only grows these rectangles, so they must start empty.
  if (f.partial) std::fill(dirtyrects::workingslots(), dirtyrects::workingslots() + dirtyrects::slotcount, dirtyrects::emptyrect);
  setupcamera(f);
  f.startcolumn = trackpath::summary().startcolumn, f.startrow = trackpath::summary().startrow;
  if (raceshapes::trackshapesloaded()) {
    if (f.detail == 0) addclouds(f);
    const int column = f.eye.eye.x >> 10, row = 29 - (f.eye.eye.z >> 10);
    const carstate& player = carof(0);
    tilelist::gather(column, row, f.heading, f.detail, static_cast<int>(player.x >> 16), 29 - static_cast<int>(player.z >> 16),
                     f.cells);
    // Needs the cells just gathered, and must come before drawcell, which places the cars by what
    // it finds.
    findcars(f);
    for (int i = 0; i < tilelist::entries && !f.full; ++i)
      if (f.cells[i].mark == tilelist::drawn) drawcell(f, f.cells[i]);
  }
  const fm::matrix3 rollpitch = pipeline::makematrix(f.eye.roll, f.eye.pitch, 0, 1);
  const int16_t whole = horizon::drawhorizon(page, view, upright(f) ? 1 : -1, rollpitch, f.eye.roll, f.heading, f.eye.eye.y);
  driverentries().setclip(view.left, view.right, view.top, view.bottom);
  pipeline::drawpolylist();
  drawexplosions(f);
  messages::drawoverlays(f.view);
  if (f.partial) {
    screenrect* slots = dirtyrects::workingslots();
    if (whole) {
      // The whole view was redrawn, so its one rectangle stands for all.
      slots[dirtyrects::overlayslot] = view;
      std::fill(slots + 1, slots + dirtyrects::slotcount, dirtyrects::emptyrect);
    }
    std::copy(slots, slots + dirtyrects::slotcount, dirtyrects::thisframe());
  }
  horizon::rememberheading(page, f.heading);
  dirtyrects::setframeheading(f.heading);
  // Set at the end, so until then cameraheading gives the heading of the frame before.
  self.heading = f.heading;
}

}  // namespace race::raceview
