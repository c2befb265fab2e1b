// The cars' sounds in a race: an endless engine tone whose pitch follows the
// engine speed and whose loudness and pitch follow the car's distance and
// speed relative to the camera, and short effects for crashes, hard
// landings, wall scrapes and sliding tyres. The simulation queues one
// sound-state record a tick; the race timer plays them at the tick rate, and
// a timer routine of its own glides volume and pitch towards their targets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/fixmath.h"
#include "platform/memory.h"

namespace race::enginesounds {

using engine::fixmath::vector3;

constexpr int samplecount = 10;  // ENGI, ENGI, STAR, STOP, BLOW, CRAS, PLOV, PLO2, BUMP, SCRA
constexpr int handlecount = 25;
constexpr int ringsize = 40;

// A car's engine: its base speed and its sounds, named until resolved,
// then far pointers (ENGI to its instrument, the others to prepared effects).
struct engineblock {
  uint16_t basespeed;
  uint16_t unused[2];
  uint8_t resolved;
  uint8_t spare;
  uint8_t samples[samplecount][4];  // a name, or once resolved a far pointer
};
static_assert(sizeof(engineblock) == 48);
static_assert(offsetof(engineblock, samples) == 8);
// The block both cars start from.
engineblock carengine();

#pragma pack(push, 1)
struct enginehandle {
  uint8_t inuse;
  uint8_t tonerunning;
  int16_t channel;
  int16_t smoothedvolume;  // x 16
  int32_t smoothedpitch;   // x 16
  uint8_t targetvolume;
  uint8_t spare1;
  uint16_t targetpitch;
  uint8_t lastvolume;      // 255 none sent yet
  uint8_t spare2;
  uint16_t lastpitch;      // FFFFh none sent yet
  int16_t tonevoice;
  int16_t extrachannel;
  int16_t slidechannel;
  uint16_t basespeed;
  uint8_t force;           // send volume and pitch even when unchanged
  uint8_t restart;         // start the tone once the extra sound has ended
  engineblock engine;
};
#pragma pack(pop)
static_assert(sizeof(enginehandle) == 76);
static_assert(offsetof(enginehandle, targetpitch) == 12);
static_assert(offsetof(enginehandle, basespeed) == 24);
static_assert(offsetof(enginehandle, engine) == 28);

// One tick's view of both cars from the camera, in world units.
struct soundstate {
  vector3 playerbefore, playernow;      // listener minus player, a tick ago and now
  vector3 opponentbefore, opponentnow;
  uint16_t playerspeed, opponentspeed;  // engine speeds
};
static_assert(sizeof(soundstate) == 28);

// Sound-state bits of a car.
constexpr uint8_t tonebit = 1, slidebit = 2, slide2bit = 4;

void initenginesounds();
void freeenginesounds();
int16_t InitEngine(const engineblock& block, pc::farptr bank, pc::farptr effects);
// The handles of the player's car (0) and the opponent's (1).
void setcarhandle(int car, int16_t handle);
// Empties the queue and the cars' sound states (a race being loaded).
void clearsoundstate();
// Where the race view listens from: the camera view (0 cockpit, 1 chase,
// 2 orbit, 3 TV), the car it follows and the TV camera's height.
void setlistener(uint8_t view, uint8_t followed, int16_t tvheight);

void startenginetone(int16_t h);
void stopenginetone(int16_t h);
void enginedoppler(int16_t h, uint16_t speed, const vector3& before, const vector3& now, uint16_t interrupts);
void playcrashsound(int16_t h);
void playstopsound(int16_t h);
void playblowsound(int16_t h);
void playbumpsound(int16_t h);
void playscrapesound(int16_t h);
void playslidesound(int16_t h);
void playslidesound2(int16_t h);
void stopslidesound(int16_t h);
void startengine(int16_t h);
int16_t extrasoundbusy(int16_t h);

// The timer routine that glides volumes and pitches.
void enginesoundtick();
// Every simulation tick: queue this tick's record, start and stop tones and
// slides; while a replay stands still, silence the cars.
void updatecarsounds();
// The wheel step's flags: a scrape or a hard landing makes its sound.
void playimpactsound(uint8_t flags, int16_t h);
// The crash sound of a car (0 player, 1 opponent) at its race event.
void carcrashsound(int car);
// The race timer's feed: whether a record waits, the oldest one, its
// playing (`interrupts` since the last), and its leaving the queue.
bool soundqueued();
const soundstate& queuedrecord();
void updatesoundposition(const soundstate& record, uint16_t interrupts);
void dropqueuedrecord();

// For tests and the race view.
const enginehandle& handle(int16_t h);
int16_t carhandle(int car);
uint8_t carsoundstate(int car);
uint16_t enginepitch(int16_t h, uint16_t speed);

}  // namespace race::enginesounds
