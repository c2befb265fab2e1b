// The race is recorded, not simulated, in real time: a routine of the 100 Hz
// timer takes one inputbyte per tick into the inputlog, and the race loop
// simulates until it has consumed every recorded byte. The same routine paces
// a replay, stops recording at the time limit and notices a full log; what
// changes the simulation (the abandon at the time limit, the log shift) is
// left to the race loop, which applies it between two ticks.
#pragma once

#include <cstdint>

#include "platform/memory.h"

namespace race::racetimer {

// Bits of an inputbyte; they equal the direction flags of the input module.
constexpr uint8_t accelerate = 0x01;
constexpr uint8_t brake = 0x02;
constexpr uint8_t steerright = 0x04;
constexpr uint8_t steerleft = 0x08;
constexpr uint8_t shiftup = 0x10;
constexpr uint8_t shiftdown = 0x20;

constexpr uint16_t logcapacity = 12000;
constexpr uint16_t timelimitseconds = 1500;  // 25 minutes
constexpr int ringsize = 64;

// racestate
constexpr uint8_t driving = 0, waiting = 1, replaying = 2;
// raceover
constexpr uint8_t running = 0, ended = 1, leavenow = 2;
// replayspeed
constexpr uint8_t normalspeed = 0, fastspeed = 3;

// The variables the timer routine shares with the race loop. Each is a byte
// or a word written in one store.
struct raceflags {
  uint8_t racestate = waiting;
  uint8_t raceover = running;
  uint8_t replaypaused = 0;
  uint8_t replayspeed = normalspeed;
  uint8_t logfullasked = 0;
  uint8_t logfullpending = 0;    // the race loop must ask now
  uint8_t logshiftpending = 0;   // the race loop must drop the log's head now
  uint8_t timelimitpending = 0;  // the race loop must abandon the race now
  uint8_t racemode = 1;          // 0 replay file, 1 live, 3 continued, 4 replay view after a race
  uint8_t rollinphase = 0;
  uint16_t rollincounter = 0;
  uint16_t tickdivider = 1;
  uint16_t tickperiods = 0;
  uint16_t inputposition = 0;
  uint16_t droppedticks = 0;
};
raceflags& flags();

// Where the inputlog lies (inside the trakdata block, behind the track).
void setinputlog(pc::farptr log);
pc::farptr inputlog();
// The recorded length: the tick count of the current game setup.
uint16_t recordedlength();

void startracetimer();
void stopracetimer();
// The timer-list routine.
void racetimer();
// Builds this tick's inputbyte (0 with the zero flag) and appends it; in a
// replay only advances the playback position.
uint8_t sampleinput(uint8_t zero);
// Before a tick steered by mouse or joystick: the recorded analog target as
// a steer bit of the byte the tick consumes.
void steertobits();
void resetraceflags();
// The race load starts the sound feed afresh.
void resetsoundcounter();
// Between two ticks: abandons the race at the time limit and drops the
// oldest 30 seconds of a full log, as the timer routine asked.
void applytimerevents();

// The analog steering targets: the mouse's x, the joystick's calibrated x.
int8_t mousetarget(int16_t x);
int8_t joysticktarget(int16_t v);

}  // namespace race::racetimer
