// The engine sounds' handles, their glide on the timer, the Doppler shift
// and the per-tick queue of what the camera hears.
#include "race/enginesounds.h"

#include <algorithm>
#include <cstring>

#include "engine/debugconsole.h"
#include "engine/divide.h"
#include "engine/exitlist.h"
#include "engine/music.h"
#include "engine/resources.h"
#include "engine/sounddriver.h"
#include "engine/soundfiles.h"
#include "engine/timer.h"
#include "engine/voices.h"
#include "frontend/gamesetup.h"
#include "platform/modulestate.h"
#include "race/racetimer.h"
#include "race/simulation.h"
#include "race/trackpath.h"

namespace race::enginesounds {
namespace {

namespace sound = engine::sound;
using engine::fixmath::length2d;

constexpr char samplenames[samplecount][5] = {"ENGI", "ENGI", "STAR", "STOP", "BLOW",
                                              "CRAS", "PLOV", "PLO2", "BUMP", "SCRA"};
// Indexes into the sample table. resolve() handles entry 0 and those from 2 up; entry 1 keeps its
// name.
enum sample { tone = 0, star = 2, stop = 3, blow = 4, cras = 5, plov = 6, plo2 = 7, bump = 8, scra = 9 };
constexpr int32_t hearing = 6000;  // world units: farther cars are not heard
// With hearing at 6000 the divisor in enginedoppler() runs from 1500 to 30000, which gives the
// factors 4 and 1/5 and keeps it away from 0.
constexpr int32_t slowestapproach = -24000;  // the shift never more than fivefold down
constexpr int32_t fastestapproach = 4500;    // nor more than fourfold up
constexpr uint8_t tonechannelpriority = 127;
constexpr uint8_t crashpriority = 100, samplepriority = 64;
constexpr uint8_t sidequieter = 10;
constexpr int16_t tvraise = 90;
constexpr uint8_t scrapebit = 0x10, landingbit = 0x20;

// Two paths share this state: the race tick starts and stops sounds and fills the ring with
// positions, while the timer routine glides volume and pitch through the handles.
struct enginestate {
  enginehandle handles[handlecount] = {};
  // -1 means that the car has no handle; valid() rejects it, so calls made with it do nothing.
  int16_t cars[2] = {-1, -1};
  soundstate ring[ringsize] = {};
  uint8_t write = 0, read = 0;
  // Set once a running tick has been recorded and cleared on pause; impact and crash sounds are
  // dropped while it is 0.
  uint8_t queued = 0;
  uint8_t carstate[2] = {};
  uint8_t lastpaused = 0;
  uint16_t passes = 0;
  uint8_t view = 0, followed = 0;
  int16_t tvheight = 0;
};
pc::modulestate<enginestate> self;

bool valid(int16_t h) { return h >= 0 && h < handlecount && self.handles[h].inuse; }

// The same four bytes hold a name before resolve() and a far address after it, low byte first and
// the offset before the segment.
pc::farptr sampleof(const enginehandle& e, int k) {
  const uint8_t* b = e.engine.samples[k];
  return pc::farptr(static_cast<uint16_t>(b[2] | b[3] << 8), static_cast<uint16_t>(b[0] | b[1] << 8));
}

void setsample(engineblock& e, int k, pc::farptr p) {
  uint8_t* b = e.samples[k];
  b[0] = static_cast<uint8_t>(p.off), b[1] = static_cast<uint8_t>(p.off >> 8);
  b[2] = static_cast<uint8_t>(p.seg), b[3] = static_cast<uint8_t>(p.seg >> 8);
}

// The name as a four-character key, a NUL becoming a blank.
void soundkey(const uint8_t name[4], char key[5]) {
  for (int k = 0; k < 4; ++k) key[k] = name[k] ? static_cast<char>(name[k]) : ' ';
  key[4] = '\0';
}

// The names are overwritten by the addresses, so this may run only once per block; the resolved
// flag guards that.
void resolve(engineblock& e, pc::farptr bank, pc::farptr effects) {
  char key[5];
  soundkey(e.samples[tone], key);
  setsample(e, tone, engine::resources::locatesound(bank, key));
  for (int k = star; k < samplecount; ++k) {
    soundkey(e.samples[k], key);
    setsample(e, k, sound::preparesound(effects, bank, key));
  }
  e.resolved = 1;
}

// Plays one of the car's sounds on a free effect channel, as loud as its engine.
int16_t playsample(enginehandle& e, int k, uint8_t priority) {
  return sound::playsfx(sampleof(e, k), -1, priority, static_cast<uint8_t>(e.smoothedvolume >> 4));
}

void playextra(int16_t h, int k, uint8_t priority, bool tonestops) {
  if (!valid(h)) return;
  enginehandle& e = self.handles[h];
  e.extrachannel = playsample(e, k, priority);
  // Makes the next glide() write the volumes even if the engine's own has not changed, so that the
  // new channel gets its level.
  e.force = 1;
  if (tonestops) stopenginetone(h);
}

void playslide(int16_t h, int k) {
  if (!valid(h)) return;
  enginehandle& e = self.handles[h];
  // The old slide is stopped first, since its channel number is about to be overwritten.
  if (e.slidechannel >= 0) sound::stopsfx(e.slidechannel);
  e.slidechannel = playsample(e, k, samplepriority);
}

void glide(enginehandle& e) {
  // The smoothed value is kept in sixteenths and covers an eighth of the remaining distance per
  // pass. From 0 towards 100 it goes to 200 and then 375, heard as 12 and 23, and it settles near
  // 1600.
  e.smoothedvolume = static_cast<int16_t>((16 * e.targetvolume + 7 * e.smoothedvolume) >> 3);
  const uint8_t v = static_cast<uint8_t>(e.smoothedvolume >> 4);
  // The driver is called only when the audible value changed or a write is forced.
  if (v != e.lastvolume || e.force) {
    sound::setchannelvolume(e.channel, v);
    const uint8_t side = static_cast<uint8_t>(std::max(v - sidequieter, 0));
    if (e.extrachannel >= 0) sound::setchannelvolume(e.extrachannel, side);
    if (e.slidechannel >= 0) sound::setchannelvolume(e.slidechannel, side);
    e.lastvolume = v;
  }
  e.smoothedpitch = (7 * e.smoothedpitch + 16 * int32_t{e.targetpitch}) >> 3;
  const auto p = static_cast<uint16_t>(e.smoothedpitch >> 4);
  // Without a running voice the pitch still glides but is not sent.
  if ((p != e.lastpitch || e.force) && e.tonevoice >= 0) {
    sound::setvoicepitch(e.tonevoice, p);
    e.lastpitch = p;
  }
  e.force = 0;
}

// Completes startengine(): the tone begins when the starter sound has ended. If the tone is
// already running, the starter sound is cut off instead.
void restartafterextra(int16_t h) {
  enginehandle& e = self.handles[h];
  if (!e.restart) return;
  if (e.tonerunning) {
    sound::stopsfx(e.extrachannel);
    e.restart = 0;
  } else if (sound::sfxidle(e.extrachannel)) {
    startenginetone(h);
    e.restart = 0;
  }
}

uint16_t distance(const vector3& v) {
  // The length in x and y is combined with z, which gives the distance in space from two flat
  // ones.
  return length2d(static_cast<int16_t>(length2d(v.x, v.y)), v.z);
}

vector3 worldposition(const carstate& car, bool before) {
  return {static_cast<int16_t>((before ? car.previousx : car.x) >> 6),
          static_cast<int16_t>((before ? car.previousy : car.y) >> 6),
          static_cast<int16_t>((before ? car.previousz : car.z) >> 6)};
}

// Differences wrap at 16 bits like the positions themselves.
vector3 minus(const vector3& a, const vector3& b) {
  return {static_cast<int16_t>(a.x - b.x), static_cast<int16_t>(a.y - b.y), static_cast<int16_t>(a.z - b.z)};
}

// Where the camera was a tick ago and is now.
void listener(vector3& before, vector3& now) {
  const simstate& sim = simulation::state();
  const int car = self.followed ? 1 : 0;
  const carstate& followed = car ? sim.opponent : sim.player;
  switch (self.view) {
    case 1:
      now = sim.viewpoints[car];
      // Viewpoints 0 and 1 are the current ones of the two cars, 2 and 3 those of the tick before.
      before = sim.viewpoints[car + 2];
      return;
    case 3: {
      // The checkpoint is clamped to the table, whose entries are three words, x, y and z. This
      // camera stands still, so before and now are equal and only the car's motion shifts the
      // pitch.
      const uint8_t index = std::min<uint8_t>(sim.tvcheckpoint[car], trackpath::maxcheckpoints - 1);
      const pc::farptr point = trackpath::tables().checkpoints + 6 * index;
      now = {static_cast<int16_t>(pc::peek16(point)),
             static_cast<int16_t>(pc::peek16(point + 2) + self.tvheight + tvraise),
             static_cast<int16_t>(pc::peek16(point + 4))};
      before = now;
      return;
    }
    case 0:
    case 2:
      // The listener sits at the followed car, so that car has distance 0 and no shift.
      now = worldposition(followed, false);
      before = worldposition(followed, true);
      return;
    default: before = now = {0, 0, 0};
  }
}

bool opponentraces() { return frontend::gamesetup::currentsetup().opponent != 0; }

void silencecars() {
  if (self.queued) {
    // Waiting records are discarded and the cars' states cleared, so the first tick after the
    // pause starts their tones again from the flags.
    self.read = self.write;
    for (int car = 0; car < 2; ++car) {
      stopslidesound(self.cars[car]);
      if (self.carstate[car] & tonebit) stopenginetone(self.cars[car]);
      self.carstate[car] = 0;
    }
    self.queued = 0;
  }
  // Only the first paused tick resets the voices; lastpaused holds the later ones back.
  if (!self.lastpaused) sound::initvoices();
  self.lastpaused = 1;
}

void carsounds(int car, uint8_t flags) {
  const int16_t h = self.cars[car];
  uint8_t& state = self.carstate[car];
  // Sounds start and stop only where the car's flags differ from what is already playing, so a
  // steady flag does not restart a sound on each tick.
  if ((flags & 1) && !(state & tonebit)) {
    startenginetone(h);
    state |= tonebit;
  } else if (!(flags & 1) && (state & tonebit)) {
    stopenginetone(h);
    state &= static_cast<uint8_t>(~tonebit);
  }
  // If both slide bits are set, slidebit wins.
  const uint8_t wanted = (flags & slidebit) ? slidebit : (flags & slide2bit) ? slide2bit : 0;
  const uint8_t playing = state & (slidebit | slide2bit);
  if (wanted == playing) return;
  if (playing) {
    stopslidesound(h);  // a new slide starts on a later tick
    state &= static_cast<uint8_t>(~playing);
    return;
  }
  if (wanted == slidebit) playslidesound(h);
  else playslidesound2(h);
  state |= wanted;
}

}  // namespace

engineblock carengine() {
  engineblock e{};
  e.basespeed = 500;
  e.unused[0] = 10000;
  e.unused[1] = 9000;
  for (int k = 0; k < samplecount; ++k) std::memcpy(e.samples[k], samplenames[k], 4);
  // The block still carries names and resolved is 0, so InitEngine() will look up the samples.
  return e;
}

void initenginesounds() {
  // The handles are marked free before the timer routine is added, so its first pass finds none to
  // work on.
  for (enginehandle& e : self.handles) e.inuse = 0;
  engine::timer::addtimerroutine(enginesoundtick);
}

void freeenginesounds() {
  for (enginehandle& e : self.handles) {
    if (e.inuse) sound::releasesfxchannel(e.channel);
    // Clearing the mark keeps the timer routine, still installed at this point, away from a
    // released channel.
    e.inuse = 0;
  }
  self.cars[0] = self.cars[1] = -1;
  engine::timer::removetimerroutine(enginesoundtick);
}

int16_t InitEngine(const engineblock& block, pc::farptr bank, pc::farptr effects) {
  // The lowest free handle is taken; running out of them is fatal.
  int16_t h = 0;
  while (h < handlecount && self.handles[h].inuse) ++h;
  if (h == handlecount) engine::exitlist::fatalerror("InitEngine: All handles used.");
  enginehandle& e = self.handles[h];
  e = {};
  e.engine = block;
  if (!e.engine.resolved) resolve(e.engine, bank, effects);
  e.channel = sound::reservesfxchannel(-1, tonechannelpriority);
  e.basespeed = e.engine.basespeed;
  // Needs the resolved samples, because enginepitch() reads the engine instrument through the
  // handle.
  e.targetpitch = enginepitch(h, e.basespeed);
  // Starting values that differ from an ordinary volume or pitch, so the first glide() counts as a
  // change.
  e.lastvolume = 0xFF;
  e.lastpitch = 0xFFFF;
  e.tonevoice = e.extrachannel = e.slidechannel = -1;
  // Set last, so the timer routine skips the handle until it is filled in.
  e.inuse = 1;
  return h;
}

void setcarhandle(int car, int16_t h) { self.cars[car & 1] = h; }

// Forgets what was playing without stopping it; the handles and their channels stay as they are.
void clearsoundstate() {
  self.read = self.write = 0;
  self.queued = 0;
  self.carstate[0] = self.carstate[1] = 0;
  self.lastpaused = 0;
}

void setlistener(uint8_t view, uint8_t followed, int16_t tvheight) {
  self.view = view;
  self.followed = followed;
  self.tvheight = tvheight;
}

uint16_t enginepitch(int16_t h, uint16_t speed) {
  const pc::farptr engi = sampleof(self.handles[h], tone);
  // Without an engine sample the pitch is 0. Otherwise a speed of 500 with divisor 10 and base 5
  // gives 50 + 80 = 130. The index must be in range, as InitEngine() calls this before valid()
  // would accept the handle.
  if (engi.isnull()) return 0;
  const uint8_t divisor = pc::peek8(engi + static_cast<int32_t>(pc::sound::instrument::pitchdivisor));
  const uint8_t base = pc::peek8(engi + static_cast<int32_t>(pc::sound::instrument::pitchbase));
  return static_cast<uint16_t>(engine::divide::udiv(speed, divisor) + 16 * base);
}

void startenginetone(int16_t h) {
  if (!valid(h) || self.handles[h].tonerunning) return;
  enginehandle& e = self.handles[h];
  sound::setinstrument(e.channel, sampleof(e, tone));
  e.targetpitch = enginepitch(h, e.basespeed);
  e.tonevoice = sound::playtone(e.targetpitch, e.channel);
  e.tonerunning = 1;
  e.force = 1;
  // The tone begins silent, and the forced glide() on a later timer pass brings it to the smoothed
  // volume.
  sound::setchannelvolume(e.channel, 0);
}

void stopenginetone(int16_t h) {
  if (!valid(h) || !self.handles[h].tonerunning) return;
  enginehandle& e = self.handles[h];
  sound::endvoice(e.tonevoice);
  // Tells glide() that there is no voice left to send a pitch to.
  e.tonevoice = -1;
  e.tonerunning = 0;
  e.force = 1;
}

void enginedoppler(int16_t h, uint16_t speed, const vector3& before, const vector3& now, uint16_t interrupts) {
  if (!valid(h)) return;
  enginehandle& e = self.handles[h];
  const int32_t d1 = distance(now), d0 = distance(before);
  if (d1 > hearing) {
    // Beyond hearing only the volume is set; the target pitch keeps its last value.
    e.targetvolume = 0;
    return;
  }
  // Positive while the car comes nearer. With 5 interrupts, 30 units closer gives 30 * 20 = 600,
  // and the pitch is raised by 6000 / 5400.
  const int32_t approach = (d0 - d1) * engine::divide::udiv(100, interrupts);
  // Falls evenly with distance: at 3000 it is 127 - 63 = 64, and 60 for an approaching car.
  int32_t volume = 127 - d1 * 127 / hearing;
  if (approach > 0) volume -= volume / 16;
  e.targetvolume = static_cast<uint8_t>(volume);
  // A car that jumps (a replay seek) would give a shift past any engine's.
  const int32_t q = hearing - std::clamp(approach, slowestapproach, fastestapproach);
  e.targetpitch = static_cast<uint16_t>(int32_t{enginepitch(h, speed)} * hearing / q);
}

// Crash, stop and blow end the engine tone; bump and scrape play beside it.
void playcrashsound(int16_t h) { playextra(h, cras, crashpriority, true); }
void playstopsound(int16_t h) { playextra(h, stop, samplepriority, true); }
void playblowsound(int16_t h) { playextra(h, blow, samplepriority, true); }
void playbumpsound(int16_t h) { playextra(h, bump, samplepriority, false); }
void playscrapesound(int16_t h) { playextra(h, scra, samplepriority, false); }
void playslidesound(int16_t h) { playslide(h, plov); }
void playslidesound2(int16_t h) { playslide(h, plo2); }

void stopslidesound(int16_t h) {
  if (!valid(h)) return;
  enginehandle& e = self.handles[h];
  sound::stopsfx(e.slidechannel);
  e.slidechannel = -1;
}

void startengine(int16_t h) {
  if (!valid(h)) return;
  enginehandle& e = self.handles[h];
  e.extrachannel = playsample(e, star, samplepriority);
  engine::debugconsole::debugprintf("startengine() - new handle = %d\n", h);
  // restart leaves the start of the tone to the timer routine, once the starter sound is idle.
  e.force = e.restart = 1;
}

// Nonzero means that no extra sound is playing, and that includes a bad handle or one that has not
// played any.
int16_t extrasoundbusy(int16_t h) {
  if (!valid(h) || self.handles[h].extrachannel < 0) return 1;
  return sound::sfxidle(self.handles[h].extrachannel);
}

void enginesoundtick() {
  // Skips passes on which the timer interrupted something other than the program's own stack.
  if (!engine::timer::onprogramstack()) return;
  ++self.passes;
  // With a MIDI device only every second pass is used, so the glides take twice as many timer
  // calls.
  if (sound::flags().mididevice && (self.passes & 1)) return;
  if (!sound::flags().swSFX) return;
  for (int16_t h = 0; h < handlecount; ++h) {
    if (!self.handles[h].inuse) continue;
    glide(self.handles[h]);
    restartafterextra(h);
  }
}

void updatecarsounds() {
  if (racetimer::flags().replaypaused) return silencecars();
  const simstate& sim = simulation::state();
  vector3 before, now;
  listener(before, now);
  // The record is filled before write moves on, so a reader does not see it half done.
  soundstate& r = self.ring[self.write];
  r.playerbefore = minus(before, worldposition(sim.player, true));
  r.playernow = minus(now, worldposition(sim.player, false));
  r.playerspeed = sim.player.enginespeed;
  // Without an opponent its fields keep old values; updatesoundposition() makes the same test and
  // ignores them.
  const bool opponent = opponentraces();
  if (opponent) {
    r.opponentbefore = minus(before, worldposition(sim.opponent, true));
    r.opponentnow = minus(now, worldposition(sim.opponent, false));
    r.opponentspeed = sim.opponent.enginespeed;
  }
  // Starting and stopping happens at once; only positions and speeds wait in the ring.
  carsounds(0, sim.player.flags);
  if (opponent) carsounds(1, sim.opponent.flags);
  self.queued = 1;
  self.write = static_cast<uint8_t>((self.write + 1) % ringsize);
  self.lastpaused = 0;
}

void playimpactsound(uint8_t flags, int16_t h) {
  if (!self.queued) return;
  if (flags & scrapebit) playscrapesound(h);
  if (flags & landingbit) playbumpsound(h);
}

void carcrashsound(int car) {
  if (!racetimer::flags().replaypaused && self.queued) playcrashsound(self.cars[car & 1]);
}

// Equal indexes mean an empty ring, so queuedrecord() and dropqueuedrecord() are to be used only
// while this is true.
bool soundqueued() { return self.read != self.write; }
const soundstate& queuedrecord() { return self.ring[self.read]; }
void dropqueuedrecord() { self.read = static_cast<uint8_t>((self.read + 1) % ringsize); }

// Works from the queued record rather than the live cars, so interrupts must be the time that
// belongs to this record.
void updatesoundposition(const soundstate& r, uint16_t interrupts) {
  enginedoppler(self.cars[0], r.playerspeed, r.playerbefore, r.playernow, interrupts);
  if (opponentraces()) enginedoppler(self.cars[1], r.opponentspeed, r.opponentbefore, r.opponentnow, interrupts);
}

// An index out of range is clamped, so -1 gives the first handle's data.
const enginehandle& handle(int16_t h) { return self.handles[std::clamp<int16_t>(h, 0, handlecount - 1)]; }
int16_t carhandle(int car) { return self.cars[car & 1]; }
uint8_t carsoundstate(int car) { return self.carstate[car & 1]; }

}  // namespace race::enginesounds
