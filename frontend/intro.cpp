/*
 * Plays the 3D title sequence. introanimation loads the shapes, the car and the stars, then loops:
 * it runs the simulation ticks that the elapsed time calls for, picks a viewpoint from the tick
 * count, draws a frame and shows it. With two pages the frame is drawn hidden and flipped; with
 * one it is drawn in an off-screen window and copied. Each page remembers what was last drawn on
 * it, so that partial updates erase and copy only those areas.
 */
#include "frontend/intro.h"

#include <algorithm>
#include <cstdlib>

#include "engine/display.h"
#include "engine/fixmath.h"
#include "engine/memory.h"
#include "engine/menuinput.h"
#include "engine/random.h"
#include "engine/shapes3d.h"
#include "engine/texts.h"
#include "engine/toolkit.h"
#include "frontend/screen.h"
#include "frontend/startup.h"
#include "race/cardata.h"
#include "race/dirtyrects.h"
#include "race/opponent.h"
#include "race/pipeline.h"
#include "race/simulation.h"

using engine::display::driverentries;

namespace frontend::intro {
namespace {

namespace fm = engine::fixmath;
namespace pl = race::pipeline;
namespace dr = race::dirtyrects;
using dr::screenrect;

constexpr int16_t centre = 1024;  // the logo stands at (1024, 0, 1024)
constexpr fm::vector3 startcamera{1024, 300, 1024};
constexpr fm::vector3 standpoint{1024, 90, 1024};
constexpr int16_t ridingheight = 20;
constexpr int16_t climbstep = 20, backstep = 5, sidestep = 10;
constexpr int16_t nearest = 200;  // stars this close or behind are left out
constexpr int ridingseconds = 6, standingseconds = 11, seconds = 23;
constexpr screenrect view = dr::fullscreen;

using engine::fixmath::wrap16;

// The shapes' own extent, for the pipeline's culling.
int16_t radiusof(const pl::shape3drecord& shape) {
  // The largest absolute coordinate on any one axis, not a true distance: a single vertex (300,
  // -450, 20) gives 450. The cap of 16000 keeps the result within 16 bits even for a coordinate of
  // -32768.
  int32_t r = 0;
  for (uint16_t v = 0; v < shape.vertexcount; ++v)
    for (int c = 0; c < 3; ++c) r = std::max<int32_t>(r, std::abs(static_cast<int16_t>(pc::peek16(shape.vertices + 6 * v + 2 * c))));
  return wrap16(std::min<int32_t>(r, 16000));
}

struct viewpoint {
  fm::vector3 eye;
  int16_t yaw, pitch;
};

// Angles run 0 to 1023 for a full turn, and the mask brings negative ones into that range: a polar
// angle of 256 gives a yaw of -256 & 1023 = 768. Pitch is taken from the height difference against
// the horizontal distance.
viewpoint lookat(const fm::vector3& eye, const fm::vector3& target) {
  const auto dx = wrap16(target.x - eye.x), dy = wrap16(target.y - eye.y), dz = wrap16(target.z - eye.z);
  return {eye, wrap16(-fm::polarangle(dx, dz) & 1023), wrap16(fm::polarangle(dy, wrap16(fm::length2d(dx, dz))) & 1023)};
}

// What one page shows of its last frame: its stars and the rectangles of
// its shapes and of everything drawn.
struct pagememory {
  fm::screenpoint stars[starcount];
  int count = 0;
  // Full screen at first, because the page still holds something else: the first partial frame
  // then clears and copies the whole view.
  screenrect shapes = dr::fullscreen;
  screenrect drawn = dr::fullscreen;
};

struct introrun {
  star stars[starcount];
  pl::shape3drecord logo, bigpicture, car;
  int16_t logoradius = 0, bigradius = 0, carradius = 0;
  pagememory pages[2];
  // Index of the page being drawn; it stays 0 when there is only one.
  int page = 0;
  uint16_t colour = 1;
  bool partial = false;
  pc::farptr window;  // the one-page builds' off-screen page
};

// Needs the page's old star list, so it must run before drawstars resets the count. Stars go one
// by one; the shapes go as one rectangle around the old and the new ones. A nonzero intersectrect
// means that nothing lies in view.
void erase(const pagememory& m, const screenrect& shapes) {
  for (int i = 0; i < m.count; ++i) driverentries().plotpixel(m.stars[i].x, m.stars[i].y, 0);
  screenrect both{};
  dr::unionrect(m.shapes, shapes, both);
  if (dr::intersectrect(both, view) == 0)
    driverentries().fillrect(both.left, both.top, wrap16(both.right - both.left), wrap16(both.bottom - both.top), 0);
}

void drawstars(introrun& run, const viewpoint& v, pagememory& m, screenrect& drawn) {
  const uint16_t colours = driverentries().colours.colourcount;
  m.count = 0;
  for (const star& s : run.stars) {
    const fm::vector3 relative{wrap16(s.x - v.eye.x), wrap16(s.y - v.eye.y), wrap16(s.z - v.eye.z)};
    fm::vector3 seen{};
    fm::rotatevector(relative, pl::cameramatrix(), seen);
    // Tested before the projection, so that projectpoint never gets a depth of 200 or less.
    if (seen.z <= nearest) continue;
    const fm::screenpoint p = fm::projectpoint(seen);
    if (p.x < 0 || p.x >= 320 || p.y < 0 || p.y >= 200) continue;
    driverentries().plotpixel(p.x, p.y, screen::logical(run.colour));
    // Cycles from 1 to colourcount - 1, skipping 0, the erasing colour: with 16 colours, 15 is
    // followed by 1. The value carries over between frames, so a star's colour can change from one
    // frame to the next.
    run.colour = static_cast<uint16_t>(run.colour + 1 < colours ? run.colour + 1 : 1);
    m.stars[m.count++] = p;
    dr::extendrect(p.x, p.y, drawn);
  }
}

// One frame on the current drawing target: the logo, the car when the camera
// is outside it, the stars, all from far to near.
void drawintroframe(introrun& run, const viewpoint& v, bool riding, bool late, const race::carstate& car) {
  pagememory& m = run.pages[run.page];
  // Must come first: the shapes and the stars below both use this camera.
  pl::setcamera(0, v.pitch, v.yaw, view, false);
  screenrect shapes = dr::emptyrect;
  pl::drawobject logo{};
  logo.x = wrap16(centre - v.eye.x), logo.y = wrap16(-v.eye.y), logo.z = wrap16(centre - v.eye.z);
  logo.shape = late ? &run.bigpicture : &run.logo;
  logo.radius = late ? run.bigradius : run.logoradius;
  logo.rect = &shapes;
  logo.flags = pl::growrect;
  pl::addshape(logo);
  if (!riding) {
    pl::drawobject o{};
    // Car positions are in 1/64 units of the logo's world, so 65536 becomes 1024, the logo's own
    // x.
    o.x = wrap16((car.x >> 6) - v.eye.x), o.y = wrap16((car.y >> 6) - v.eye.y), o.z = wrap16((car.z >> 6) - v.eye.z);
    o.shape = &run.car;
    o.roll = wrap16(-car.roll), o.pitch = wrap16(-car.pitch), o.yaw = wrap16(-car.yaw);
    o.radius = run.carradius;
    o.rect = &shapes;
    o.flags = pl::growrect;
    pl::addshape(o);
  }
  // The erasing waits until the shapes are added, since only then does their rectangle cover this
  // frame, and comes before the first star or polygon is drawn.
  if (run.partial) erase(m, shapes);
  else driverentries().clearwindow(0);
  screenrect drawn = shapes;
  // Stars go down before the polygons, which then cover those behind the shapes.
  drawstars(run, v, m, drawn);
  pl::drawpolylist();
  m.shapes = shapes;
  m.drawn = drawn;
}

// The one-page builds copy the frame to the screen: with partial updates
// only what this frame and the one before drew.
void showframe(const introrun& run, const screenrect& before) {
  const pc::farptr page = engine::display::windowblock(run.window);
  engine::menuinput::hidecursor();
  engine::toolkit::drawtoscreen();
  if (!run.partial) {
    driverentries().putshapepos(page);
    return;
  }
  screenrect both{};
  dr::unionrect(before, run.pages[run.page].drawn, both);
  if (dr::intersectrect(both, view) != 0) return;
  driverentries().setclip(both.left, both.right, both.top, both.bottom);
  driverentries().putshapeclippos(page);
  // Back to the full screen, or later drawing would stay clipped to this frame's rectangle.
  driverentries().setclip(0, 320, 0, 200);
}

void loadshapes(introrun& run, pc::farptr file) {
  engine::shapes3d::loadshape3d(file, "logo", "title", run.logo);
  engine::shapes3d::loadshape3d(file, "log2", "title", run.bigpicture);
  engine::shapes3d::loadshape3d(file, "tolm", "title", run.car);
  run.logoradius = radiusof(run.logo);
  run.bigradius = radiusof(run.bigpicture);
  run.carradius = radiusof(run.car);
}

// The car goes into the opponent's place, so introanimation reads its position from the
// simulation's opponent state.
void loadcar() {
  const pc::farptr resource = engine::texts::openresource("carcoun");
  race::loadcarsim(resource, race::opponentcar);
  engine::texts::closeresource(resource);
  race::opponent::initintrodrive();
}

// Once the camera has left the logo it climbs and backs away, and the point
// it looks at drifts to the logo's middle.
int16_t approach(int16_t value, int16_t goal, int16_t step) {
  // Snapping within one step prevents swinging about the goal: with step 10 and goal 1024, 1010
  // goes to 1020 and then to 1024.
  if (std::abs(value - goal) < step) return goal;
  return wrap16(value < goal ? value + step : value - step);
}

}  // namespace

void makestars(star (&stars)[starcount]) {
  for (star& s : stars) {
    const auto r1 = static_cast<int32_t>(engine::random::randombyte());
    const auto r2 = static_cast<int32_t>(engine::random::randombyte());
    const auto r3 = static_cast<int32_t>(engine::random::randombyte());
    // Bytes 0 to 255 give x and z from -16384 to 16256 and y from 5000 down to -27640, in steps of
    // 128.
    s = {wrap16(128 * r1 - 16384), wrap16(5000 - 128 * r2), wrap16(128 * r3 - 16384)};
  }
}

int16_t introanimation() {
  introrun run;
  const pc::farptr file = engine::shapes3d::open3dshapes("title");
  loadshapes(run, file);
  const bool twopages = driverentries().startup.twopages != 0;
  if (!twopages) run.window = driverentries().windowdef(320, 200, 15);
  makestars(run.stars);
  fm::setfieldofview(40, 40, 320, 200);
  loadcar();
  const race::carstate& car = race::simulation::state().opponent;
  const uint16_t rate = race::simulation::tickrate();
  // Timer ticks for each simulation tick: 5 at rate 20, 10 at rate 10.
  const uint16_t period = static_cast<uint16_t>(100 / rate);
  // The result is dropped, so that loading time does not count as intro time.
  engine::toolkit::elapsedticks();
  startup::performance().partialupdate = startup::performance().partialupdatesetting;
  run.partial = startup::performance().partialupdate != 0;

  fm::vector3 camera = startcamera, target{};
  uint32_t ticks = 0, accumulated = 0;
  int16_t result = 0;
  while (ticks < uint32_t{seconds} * rate) {
    const uint16_t elapsed = engine::toolkit::elapsedticks();
    // The remainder carries over: 12 elapsed with period 5 runs two ticks and keeps 2. The second
    // condition stops a long delay from running past the 23 seconds.
    for (accumulated += elapsed; accumulated >= period && ticks < uint32_t{seconds} * rate; accumulated -= period) {
      race::opponent::introdrivetick();
      ++ticks;
      if (ticks > uint32_t{standingseconds} * rate) {
        // Moved per tick, not per frame, so the climb is equally fast on slow machines. It starts
        // from the last riding position, which the standing phase leaves in camera.
        camera = {approach(camera.x, centre, sidestep), wrap16(camera.y + climbstep), wrap16(camera.z - backstep)};
        target = {approach(target.x, centre, 1), target.y, approach(target.z, centre, 1)};
      }
    }
    const fm::vector3 at{wrap16(car.x >> 6), wrap16(car.y >> 6), wrap16(car.z >> 6)};
    // At rate 20 the camera rides for ticks 0 to 119, stands for 120 to 220 and climbs from 221 to
    // 460.
    const bool riding = ticks < uint32_t{ridingseconds} * rate;
    const bool late = ticks > uint32_t{standingseconds} * rate;
    viewpoint v{};
    if (riding) {
      camera = {at.x, wrap16(at.y + ridingheight), at.z};
      v = {camera, wrap16(car.yaw & 1023), 0};
    } else if (!late) {
      v = lookat(standpoint, at);
    } else {
      v = lookat(camera, target);
    }
    // Until the climb the target follows the car, so the drift to the logo begins where the car
    // was last seen.
    if (!late) target = at;

    // Copied now because drawintroframe overwrites it, and showframe needs both the old and the
    // new area.
    const screenrect before = run.pages[run.page].drawn;
    if (twopages) driverentries().drawhidden();
    else driverentries().setwindow(run.window);
    drawintroframe(run, v, riding, late, car);
    if (twopages) {
      driverentries().flippage();
      // Keeps the page memory in step with the driver's hidden page; otherwise erase would remove
      // the other page's stars.
      run.page ^= 1;
    } else {
      showframe(run, before);
    }
    if (engine::menuinput::pollinput(elapsed)) {
      result = 1;
      break;
    }
  }

  // Leaves page 0 on display: if page 1 is showing, page 0 is cleared while hidden and then
  // flipped in.
  if (twopages && driverentries().displayedpage() != 0) {
    driverentries().drawhidden();
    driverentries().clearwindow(0);
    driverentries().flippage();
  }
  if (!twopages) {
    // Drawing moves off the window before the window is released.
    engine::toolkit::drawtoscreen();
    engine::display::releasewindow(run.window);
  }
  engine::memory::releasememory(file);
  return result;
}

}  // namespace frontend::intro
