// race_render <game folder> <replay name> <output folder> [options] tick...
// race_render <game folder> <track name> <output folder> --track [--at column row heading] [options] tick...
// race_render <game folder> <track name> <output folder> --preview
// Plays the replay headless and writes the race view at each chosen tick as
// a PNG, as the race shows it on an MCGA screen; with --track the player's
// car stands on the track (moved to a cell and heading with --at). Options:
// --view 0..3 (cockpit, chase, orbit, TV), --detail 0..4, --follow (the
// opponent's car), --partial (copy only the changed rectangles), --orbit
// distance yaw pitch, --crash tick or --sink tick (the player's car crashes
// with an explosion, or sinks, at that tick of the replay, to see what a
// crash looks like). With --preview it writes the track menu's picture of
// the track instead. The output folder is made when it is missing.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/performance.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "platform/video.h"
#include "race/camera.h"
#include "race/collisions.h"
#include "race/dirtyrects.h"
#include "race/trackpreview.h"
#include "tests/support/racedrawing.h"

namespace {

struct options {
  std::vector<uint16_t> ticks;
  uint8_t view = 1, detail = 0, follow = 0, partial = 0;
  bool preview = false, track = false;
  int atcolumn = -1, atrow = -1, atheading = 0;
  int eventtick = -1;
  uint8_t event = 0;
  race::camera::orbitsettings orbit;  // taken over once the machine runs
};

bool readoptions(int argc, char** argv, options& o) {
  for (int i = 4; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](int low, int high) {
      if (i + 1 >= argc) return low - 1;
      const int v = std::atoi(argv[++i]);
      return v >= low && v <= high ? v : low - 1;
    };
    int v = 0;
    if (a == "--view" && (v = value(0, 3)) >= 0) o.view = static_cast<uint8_t>(v);
    else if (a == "--detail" && (v = value(0, 4)) >= 0) o.detail = static_cast<uint8_t>(v);
    else if (a == "--follow") o.follow = 1;
    else if (a == "--partial") o.partial = 1;
    else if (a == "--preview") o.preview = true;
    else if ((a == "--crash" || a == "--sink") && (v = value(0, 65535)) >= 0) {
      o.eventtick = v;
      o.event = a == "--crash" ? race::collisions::crash : race::collisions::sink;
    }
    else if (a == "--track") o.track = true;
    else if (a == "--at" && i + 3 < argc) {
      o.atcolumn = std::atoi(argv[++i]), o.atrow = std::atoi(argv[++i]), o.atheading = std::atoi(argv[++i]);
    } else if (a == "--orbit" && i + 3 < argc) {
      o.orbit.distance = static_cast<int16_t>(std::atoi(argv[++i]));
      o.orbit.yaw = static_cast<int16_t>(std::atoi(argv[++i]));
      o.orbit.pitch = static_cast<int16_t>(std::atoi(argv[++i]));
    } else if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos) {
      o.ticks.push_back(static_cast<uint16_t>(std::atoi(a.c_str())));
    } else {
      return false;
    }
  }
  return o.preview || !o.ticks.empty();
}

bool save(const std::string& name) {
  if (!pc::savescreenshot(name)) {
    std::fprintf(stderr, "cannot write %s\n", name.c_str());
    return false;
  }
  std::printf("%s\n", name.c_str());
  return true;
}

// The track menu's preview of a track of the game folder.
int preview(const char* track, const std::string& output) {
  const std::string problem = racedrawing::preparetrack(track);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  racedrawing::preparescreen();
  const uint8_t background = pc::peek8(race::ground::trackblock() + offsetof(frontend::gamesetup::trackblock, background));
  race::horizon::loadscenery(background, background);
  race::raceshapes::loadtrackshapes();
  engine::fixmath::setfieldofview(40, 40, 320, 200);
  driver::current->drawhidden();
  driver::current->clearwindow(race::horizon::groundcolour());
  race::trackpreview::drawtrackpreview();
  driver::current->flippage();
  return save(output + "/" + track + "-preview.png") ? 0 : 1;
}

// The player's car moved to a cell, on the ground there, facing a heading,
// with its chase camera behind it.
void placeplayer(const options& o) {
  namespace fm = engine::fixmath;
  race::carstate& car = race::simulation::state().player;
  const int16_t x = static_cast<int16_t>(1024 * o.atcolumn + 512), z = static_cast<int16_t>(1024 * (29 - o.atrow) + 512);
  const race::ground::vector3 p{x, 600, z};
  const race::ground::groundresult& g = race::ground::groundquery(p, p);
  const int16_t y = static_cast<int16_t>(600 - race::ground::heightabovesurface(g.planeindex, x, 600, z));
  car.x = int32_t{x} * 64, car.y = int32_t{y} * 64, car.z = int32_t{z} * 64;
  car.yaw = static_cast<int16_t>(-o.atheading & 1023);
  const int16_t heading = static_cast<int16_t>(o.atheading);
  race::simulation::state().viewpoints[0] = {static_cast<int16_t>(x - fm::fixmul(fm::sine(heading), 600)),
                                             static_cast<int16_t>(y + 270),
                                             static_cast<int16_t>(z - fm::fixmul(fm::cosine(heading), 600))};
}

int render(const options& o, const char* name, const std::string& output) {
  const std::string problem = o.track ? racedrawing::preparetrack(name) : racedrawing::preparereplay(name);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  racedrawing::preparescreen();
  racedrawing::loaddrawing();
  race::viewsettings::settings& s = race::viewsettings::current();
  s.followopponent = o.follow;
  race::camera::orbit() = o.orbit;
  engine::performance::settings().detail = o.detail;
  engine::performance::settings().partialupdate = o.partial;
  race::racetimer::flags().rollincounter = 500;  // the start truck as a replay shows it
  racedrawing::raceframes frames;
  frames.layout(o.view);
  race::dirtyrects::resetdirtyrects();
  if (o.track && o.atcolumn >= 0) placeplayer(o);
  for (uint16_t t : o.ticks) {
    if (t < race::simulation::state().stats.tick) race::simulation::seekreplay(t);
    while (!o.track && race::simulation::state().stats.tick < t &&
           race::simulation::state().stats.tick < race::racetimer::recordedlength()) {
      race::simulation::simulatetick();
      if (race::simulation::state().stats.tick == o.eventtick) race::collisions::carevent(o.event, 0);
    }
    frames.frame();
    if (!save(output + "/" + name + "-v" + std::to_string(o.view) + "-" + std::to_string(t) + ".png")) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  options o;
  if (argc < 5 || !readoptions(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: race_render <game folder> <replay or track> <output folder> [--track [--at column row heading]] "
                 "[--view 0..3] [--detail 0..4] [--follow] [--partial] [--orbit distance yaw pitch] [--crash|--sink tick] "
                 "tick...\n"
                 "       race_render <game folder> <track> <output folder> --preview\n");
    return 2;
  }
  std::error_code made;
  std::filesystem::create_directories(argv[3], made);
  pc::machineoptions machineoptions;
  machineoptions.gamedir = argv[1];
  try {
    pc::scopedmachine machine(machineoptions);
    return o.preview ? preview(argv[2], argv[3]) : render(o, argv[2], argv[3]);
  } catch (const pc::programexit& end) {
    return end.code;
  }
}
