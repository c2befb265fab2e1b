// The jukebox: plays one song or effect of the game folder through one of
// the sound drivers, the way the game does (driver load, sound files by the
// driver's prefix, preparation, the sequencer on the 100 Hz timer), so the
// music and the effects can be heard in a window's sound device or, headless
// with VORTAG_WAV, written to a WAV file.
//
//   jukebox DRIVER song FILE BANK KEY [SECONDS]
//   jukebox DRIVER sfx FILE BANK KEY [SECONDS]
//   jukebox DRIVER tone BANK HERTZ... (a second each, like an engine)
//   jukebox DRIVER replay NAME (the replay's engines, heard from the chase camera)
// Run it in the game folder; DRIVER is pc15, ad15 or mt15.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/memory.h"
#include "engine/music.h"
#include "engine/sounddriver.h"
#include "engine/soundfiles.h"
#include "engine/timer.h"
#include "engine/voices.h"
#include "frontend/gamesetup.h"
#include "platform/machine.h"
#include "race/enginesounds.h"
#include "race/racetimer.h"
#include "race/replayrace.h"
#include "race/simulation.h"

namespace sound = engine::sound;

namespace {

int usage() {
  std::fputs("usage: jukebox DRIVER song|sfx FILE BANK KEY [SECONDS]\n"
             "       jukebox DRIVER tone BANK HERTZ...\n",
             stderr);
  return 2;
}

// The replay simulated as the race loop does, on the timer: the race
// timer's sound feed and the engine sounds' glide run on every interrupt.
int replay(const char* driver, const char* name) {
  race::replayrace::reserveblocks();
  const std::string refused = race::replayrace::prepare(nullptr, name);
  if (!refused.empty()) {
    std::fprintf(stderr, "jukebox: %s\n", refused.c_str());
    return 1;
  }
  engine::timer::inittimer();
  if (sound::loadsounddriver(driver, 0, 0) != 0) return 1;
  namespace es = race::enginesounds;
  const pc::farptr bank = sound::loadvoices("eng1"), effects = sound::loadsfx("eng");
  es::initenginesounds();
  es::clearsoundstate();
  es::setcarhandle(0, es::InitEngine(es::carengine(), bank, effects));
  if (frontend::gamesetup::currentsetup().opponent != 0)
    es::setcarhandle(1, es::InitEngine(es::carengine(), bank, effects));
  es::setlistener(1, 0, 0);
  race::racetimer::startracetimer();
  while (race::racetimer::flags().raceover == race::racetimer::running) {
    while (race::simulation::state().stats.tick < race::racetimer::flags().inputposition)
      race::simulation::simulatetick();
    pc::idle();
  }
  race::racetimer::stopracetimer();
  es::freeenginesounds();
  sound::unloadsounddriver();
  engine::timer::restoretimer();
  return 0;
}

int play(int argc, char** argv) {
  if (argc < 4) return usage();
  const std::string kind = argv[2];
  if (kind == "replay") return replay(argv[1], argv[3]);
  engine::memory::initmemory();
  engine::timer::inittimer();
  if (sound::loadsounddriver(argv[1], 0, 0) != 0) {
    std::fprintf(stderr, "jukebox: the driver %s does not start\n", argv[1]);
    return 1;
  }
  if (kind == "tone") {
    pc::farptr bank = sound::loadvoices(argv[3]);
    pc::farptr engi = sound::soundlookup(bank, "ENGI");
    if (engi.isnull()) return usage();
    const int16_t channel = sound::reservesfxchannel(-1, 127);
    sound::setinstrument(channel, engi);
    const int16_t voice = sound::playtone(static_cast<uint16_t>(std::atoi(argv[4])), channel);
    for (int i = 4; i < argc; ++i) {
      sound::setvoicepitch(voice, static_cast<uint16_t>(std::atoi(argv[i])));
      engine::timer::waitticks(100);
    }
    sound::endvoice(voice);
    engine::timer::waitticks(50);
    sound::unloadsounddriver();
    return 0;
  }
  if (argc < 6) return usage();
  const double seconds = argc > 6 ? std::atof(argv[6]) : 30.0;
  pc::farptr bank = sound::loadvoices(argv[4]);
  pc::farptr file = kind == "sfx" ? sound::loadsfx(argv[3]) : sound::loadsong(argv[3]);
  pc::farptr header = sound::preparesound(file, bank, argv[5]);
  if (header.isnull()) {
    std::fprintf(stderr, "jukebox: no %s %s in %s\n", kind.c_str(), argv[5], argv[3]);
    return 1;
  }
  if (kind == "sfx") sound::playsfxsimple(header);
  else sound::startsong(header);
  engine::timer::waitticks(static_cast<int32_t>(seconds * 100));
  if (kind != "sfx") sound::fademusic(2);
  sound::unloadsounddriver();
  engine::timer::restoretimer();
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return pc::run(argc, argv, play); }
