// What the results screen says of a race: who won, the lines of times and
// figures it shows, and which of the opponent's remarks it picks, so that
// the first and the last line never come twice in a row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "race/simstate.h"

namespace frontend::raceremarks {

// 0 the player beat the opponent, 1 the opponent won, 2 no opponent, or
// neither finished.
enum outcome : uint8_t { playerwon = 0, opponentwon = 1, nowinner = 2 };

// racemode bits: a race continued from a replay, the replay view after a race.
constexpr uint8_t continued = 0x02, replayview = 0x04;

struct race {
  ::race::racestats stats;
  bool opponent;     // a computer driver took part
  uint8_t racemode;
  uint16_t droppedticks;  // dropped from the head of a full log
};

uint8_t outcomeof(const race& r);

// A text of the "misc" resource or a value, as one line strings them.
struct part {
  bool key;
  std::string text;
};
using line = std::vector<part>;
// The time, the penalty, the opponent's time, the average, impact and top
// speed and the jumps, with times as formattime gives them.
std::vector<line> figures(const race& r);

// The remark slots: first and third line 0..2, second 0..3.
struct slots {
  uint8_t first, second, third;
};
// The next of the cycle 0 -> 2, 1 -> 0, 2 -> 1 when the value repeats the
// previous one.
uint8_t avoidrepeat(uint8_t value, uint8_t previous);
// From two random values (0..32767) and a random byte: the second line tells
// a lost race that the player finished from one that the player did not.
slots chooseslots(uint8_t outcome, bool finished, const slots& previous, int16_t first, uint16_t secondbyte,
                  int16_t third);
// Remarks are shown with an opponent, unless nobody won and the two cars'
// events came at different ticks.
bool showsremarks(const race& r, uint8_t outcome);
// The keys of the remark texts in the opponent's resource: 'v' (the
// opponent won) or 'd', the line 1 to 3 and 'a' + slot; nobody won: "d4a".
std::vector<std::string> remarkkeys(uint8_t outcome, const slots& s);

// Words of a text in lines no wider than `width` pixels nor longer than 80
// characters, by the width function given.
std::vector<std::string> wrap(const std::string& text, int width, int (*measure)(const std::string&));

}  // namespace frontend::raceremarks
