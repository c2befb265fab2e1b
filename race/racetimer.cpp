/*
 * Turns the player's controls into one recorded byte per tick, and in a replay steps through the
 * recorded bytes instead. The timer routine does the sampling; where the simulation's own data
 * must change, it only sets a pending flag and stops sampling until that flag is cleared. The
 * input position and the recorded length rise together while recording. Analog steering is first
 * kept as a target in a small ring, which steertobits later turns into a steer bit of the log.
 */
#include "race/racetimer.h"

#include <algorithm>
#include <cstdlib>

#include "engine/input.h"
#include "engine/keyboard.h"
#include "engine/timer.h"
#include "frontend/gamesetup.h"
#include "platform/modulestate.h"
#include "race/collisions.h"
#include "race/drivetrain.h"
#include "race/enginesounds.h"
#include "race/simulation.h"

namespace race::racetimer {

namespace {

constexpr uint8_t keya = 30;
constexpr uint8_t keyz = 44;
constexpr uint8_t analogbuttons = accelerate | brake | shiftup | shiftdown;
constexpr uint16_t mouseleft = 1, mouseright = 2;
constexpr int16_t mousecentre = 160;
constexpr int16_t mousedeadzone = 18;
constexpr uint8_t abandonevent = 4;

constexpr int8_t joystickcurve[34] = {0,  0,  0,  0,  0,  0,  4,  8,  12, 16, 20, 24,  28,  32,  36,  40,  44,
                                      48, 52, 56, 60, 64, 68, 72, 76, 84, 90, 98, 106, 114, 121, 127, 127, 127};

struct timerstate {
  raceflags shared;
  pc::farptr log;
  uint8_t busy = 0;
  uint8_t pendingbyte = 0;
  uint16_t soundcounter = 0;  // interrupts since a sound-state record went out  // the sample that found the log full, stored after the shift
  int8_t ringtarget[ringsize] = {};
  uint8_t ringflag[ringsize] = {};
};
pc::modulestate<timerstate> self;

uint16_t& tickcount() { return frontend::gamesetup::currentsetup().tickcount; }

uint16_t shiftticks() { return static_cast<uint16_t>(30 * simulation::tickrate()); }

void store(uint8_t byte) {
  raceflags& f = self.shared;
  pc::poke8(self.log + f.inputposition, byte);
  ++f.inputposition;
  ++tickcount();
}

void recordtarget(int8_t target) {
  // The position is that of the byte about to be stored, so steertobits looks for the target under
  // the same tick.
  int i = self.shared.inputposition % ringsize;
  self.ringtarget[i] = target;
  self.ringflag[i] = 1;
}

// The byte of a live race from the control in use.
uint8_t controlbyte() {
  uint8_t byte;
  if (engine::input::mousecontrol()) {
    uint16_t buttons = 0;
    int16_t x = 0, y = 0;
    engine::input::readmouse(buttons, x, y);
    recordtarget(mousetarget(x));
    byte = (buttons & mouseleft) ? brake : (buttons & mouseright) ? accelerate : 0;
  } else if (engine::input::joystickenabled() & 1) {
    recordtarget(joysticktarget(engine::input::joystickx()));
    byte = engine::input::readdirection() & analogbuttons;
  } else {
    byte = engine::input::readdirection();
  }
  if (engine::keyboard::keydown(keya)) byte |= shiftup;
  if (engine::keyboard::keydown(keyz)) byte |= shiftdown;
  return byte;
}

// A replay only moves its playback position, and stops at its end.
void advancereplay() {
  raceflags& f = self.shared;
  if (f.inputposition < tickcount()) {
    ++f.inputposition;
  } else if (f.raceover == running) {
    f.replaypaused = 1;
    enginesounds::updatecarsounds();
    f.raceover = ended;
  }
}

// Whether the byte may be stored; at the time limit and with a full log the
// race loop takes over between two ticks.
bool mayrecord(uint8_t byte) {
  raceflags& f = self.shared;
  // Dropped ticks count too, so a shifted log does not prolong the race; at 20 ticks a second the
  // limit is 30000. The 32-bit sum cannot wrap.
  if (uint32_t{f.inputposition} + f.droppedticks >= uint32_t{simulation::tickrate()} * timelimitseconds) {
    f.timelimitpending = 1;
    return false;
  }
  if (f.inputposition < logcapacity) return true;
  // The question is raised only while nothing has been dropped and logfullasked is clear;
  // otherwise a shift is requested, with the byte kept aside.
  if (f.droppedticks == 0 && !f.logfullasked) {
    f.logfullasked = 1;
    f.logfullpending = 1;
  } else {
    self.pendingbyte = byte;
    f.logshiftpending = 1;
  }
  return false;
}

// One queued sound-state record a tick period, played as the ticks are
// shown rather than as fast as the simulation catches up.
void feedsound() {
  ++self.soundcounter;
  if (self.soundcounter < simulation::timerdivider() || !enginesounds::soundqueued()) return;
  enginesounds::updatesoundposition(enginesounds::queuedrecord(), self.soundcounter);
  self.soundcounter = 0;
  enginesounds::dropqueuedrecord();
}

// All positions go down by n and droppedticks up by n, so the total time and the number of unread
// bytes stay the same. With n = 600, bytes 600..11999 move to 0..11399, the position drops from
// 12000 to 11400, and the pending byte is stored there.
void shiftlog() {
  raceflags& f = self.shared;
  uint16_t n = shiftticks();
  simulation::shiftsnapshots(n);
  pc::copy(self.log, self.log + n, logcapacity - n);
  f.inputposition = static_cast<uint16_t>(f.inputposition - n);
  tickcount() = static_cast<uint16_t>(tickcount() - n);
  racestats& stats = simulation::state().stats;
  stats.tick = static_cast<uint16_t>(stats.tick - n);
  f.droppedticks = static_cast<uint16_t>(f.droppedticks + n);
  store(self.pendingbyte);
}

}  // namespace

raceflags& flags() { return self.shared; }

void setinputlog(pc::farptr log) { self.log = log; }
pc::farptr inputlog() { return self.log; }
uint16_t recordedlength() { return tickcount(); }

int8_t mousetarget(int16_t x) {
  int d = x - mousecentre;
  if (std::abs(d) < mousedeadzone) return 0;
  // Taking the dead zone off makes the target start from 0 at its edge: x = 178 gives 0, x = 200
  // gives 22, and x = 0 gives -142, cut to -127.
  d += d > 0 ? -mousedeadzone : mousedeadzone;
  return static_cast<int8_t>(std::clamp(d, -127, 127));
}

int8_t joysticktarget(int16_t v) {
  // A v of -10 reads entry 10 and gives -20; anything beyond 33 stays at the end of the curve.
  int i = std::min(std::abs(int{v}), 33);
  return static_cast<int8_t>(v < 0 ? -joystickcurve[i] : joystickcurve[i]);
}

void startracetimer() {
  self.shared.tickperiods = 0;
  engine::timer::addtimerroutine(racetimer);
  self.busy = 0;
}

void stopracetimer() {
  engine::timer::waitticks(10);
  engine::timer::removetimerroutine(racetimer);
}

void racetimer() {
  if (!engine::timer::onprogramstack() || self.busy) return;
  self.busy = 1;
  // Comes before the idle test, so queued sounds play out while sampling is halted.
  feedsound();
  raceflags& f = self.shared;
  bool idle = f.raceover != running || f.logfullpending || f.logshiftpending || f.timelimitpending ||
              (f.racestate == replaying && f.replaypaused);
  const simstate& sim = simulation::state();
  if (!idle && f.racestate == driving && sim.endcountdown >= sim.endcountdownlimit) {
    f.replaypaused = 1;
    enginesounds::updatecarsounds();
    idle = true;
  }
  // The divider counts only interrupts that are not idle; with the timer at 100 Hz and a divider
  // of 5, a tick is sampled 20 times a second.
  if (!idle && --f.tickdivider == 0) {
    f.tickdivider = simulation::timerdivider();
    ++f.tickperiods;
    sampleinput(0);
    if (f.racestate == replaying && f.replayspeed == fastspeed) sampleinput(0);
  }
  self.busy = 0;
}

uint8_t sampleinput(uint8_t zero) {
  raceflags& f = self.shared;
  uint8_t byte = 0;
  if (!zero) {
    if (f.racestate == replaying) {
      advancereplay();
      return 0;
    }
    // Once endreason is set, or while waiting, a 0 is recorded in place of the controls, so the
    // log still grows with the ticks.
    if (f.raceover == running && simulation::state().endreason == 0 && f.racestate != waiting)
      byte = controlbyte();
  }
  if (!mayrecord(byte)) return 0;
  store(byte);
  return byte;
}

// The steer bit depends on the steering and speed the car has at this very tick, which are not
// known yet when the timer routine samples ahead. With the bit in the log, a replay needs no
// target.
void steertobits() {
  const simstate& sim = simulation::state();
  int i = sim.stats.tick % ringsize;
  if (!self.ringflag[i]) return;
  uint8_t bit = drivetrain::steerbittowards(sim.player.steering, self.ringtarget[i], sim.player.roadspeed,
                                            simulation::tickrate());
  pc::farptr at = self.log + sim.stats.tick;
  pc::poke8(at, static_cast<uint8_t>(pc::peek8(at) | bit));
  self.ringflag[i] = 0;
}

void resetsoundcounter() { self.soundcounter = 0; }

void resetraceflags() {
  raceflags& f = self.shared;
  f.tickdivider = 1;
  f.inputposition = 0;
  f.raceover = running;
  f.rollinphase = 0;
  f.rollincounter = 0;
  f.logshiftpending = 0;
  f.timelimitpending = 0;
}

void applytimerevents() {
  raceflags& f = self.shared;
  if (f.timelimitpending) {
    f.timelimitpending = 0;
    collisions::carevent(abandonevent, 0);
    f.raceover = ended;
  }
  if (f.logshiftpending) {
    shiftlog();
    // Cleared last, so the timer routine stays idle while the log and its counters move.
    f.logshiftpending = 0;
  }
}

}  // namespace race::racetimer
