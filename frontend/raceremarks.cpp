/*
 * Turns the statistics of a race into the texts for its results, without drawing anything.
 * outcomeof settles the winner; figures uses it to label the opponent's time, and the functions
 * for the remarks take it as an argument. chooseslots reduces random numbers to three slots,
 * remarkkeys turns the slots into resource keys, and wrap breaks a text into lines. No state is
 * kept here, so the caller must hold on to the previous slots and pass them in again.
 */
#include "frontend/raceremarks.h"

#include <algorithm>
#include <sstream>

#include "engine/divide.h"
#include "engine/formats.h"

namespace frontend::raceremarks {
namespace {

constexpr size_t linecharacters = 80;

part key(const char* k) { return {true, k}; }
part value(std::string v) { return {false, std::move(v)}; }
std::string time(uint32_t ticks) { return engine::formats::formattime(ticks, true); }
// A speed of 8.8 fixed point in whole units, three places.
std::string speed(uint32_t v) { return engine::formats::formatnumber(static_cast<int32_t>(v >> 8), false, 3); }

}  // namespace

uint8_t outcomeof(const race& r) {
  const ::race::racestats& s = r.stats;
  if (!r.opponent) return nowinner;
  // A finish of 0 means that the car did not finish, so it must not be compared as a time. Equal
  // times go to the player: 500 against 500 is a win, 501 against 500 a loss.
  if (s.opponentfinish != 0 && (s.playerfinish == 0 || s.playerfinish > s.opponentfinish)) return opponentwon;
  return s.playerfinish != 0 ? playerwon : nowinner;
}

std::vector<line> figures(const race& r) {
  const ::race::racestats& s = r.stats;
  std::vector<line> lines;
  if (s.playerfinish != 0) {
    // playerfinish includes the penalty: 5000 ticks with a penalty of 300 show as 4700 here and
    // 300 on the next line.
    line driven = {key("elt"), value(time(s.playerfinish - s.penalty))};
    if (r.racemode & continued) driven.push_back(key("con"));
    lines.push_back(driven);
    if (s.penalty != 0) lines.push_back({key("ppt"), value(time(s.penalty))});
  } else {
    lines.push_back({key("elt"), key("dnf")});
  }
  if (r.opponent) {
    const bool won = outcomeof(r) == opponentwon;
    lines.push_back({key(won ? "owt" : "olt"), s.opponentfinish != 0 ? value(time(s.opponentfinish)) : key("dnf")});
  }
  // The sum is formed in 32 bits and then capped, because udiv takes a 16-bit divisor: 60000 +
  // 10000 ticks divide as 65535 instead of wrapping round to 4464.
  const uint32_t ticks = uint32_t{s.tick} + r.droppedticks;
  const uint16_t average =
      engine::divide::udiv(static_cast<uint32_t>(s.distance), static_cast<uint16_t>(std::min<uint32_t>(ticks, UINT16_MAX)));
  lines.push_back({key("avs"), value(speed(average)), key("mph")});
  if (s.impactspeed != 0) lines.push_back({key("imp"), value(speed(s.impactspeed)), key("mph")});
  lines.push_back({key("top"), value(speed(s.topspeed)), key("mph")});
  if (s.jumps != 0) lines.push_back({key("jum"), value(std::to_string(s.jumps))});
  return lines;
}

uint8_t avoidrepeat(uint8_t value, uint8_t previous) {
  // The remainder keeps the index inside the table even for a value above 2.
  static constexpr uint8_t next[3] = {2, 0, 1};
  return value == previous ? next[value % 3] : value;
}

slots chooseslots(uint8_t outcome, bool finished, const slots& previous, int16_t first, uint16_t secondbyte,
                  int16_t third) {
  slots s{};
  s.first = avoidrepeat(static_cast<uint8_t>(first % 3), previous.first);
  // After a lost race bit 1 tells whether the player finished and the random byte supplies bit 0:
  // a byte of 5 gives slot 3 if finished and 1 if not. In the other outcomes all four slots are
  // open.
  if (outcome == opponentwon) s.second = static_cast<uint8_t>(finished ? (secondbyte & 1) | 2 : secondbyte & 1);
  else s.second = static_cast<uint8_t>(secondbyte & 3);
  s.third = avoidrepeat(static_cast<uint8_t>(third % 3), previous.third);
  return s;
}

bool showsremarks(const race& r, uint8_t outcome) {
  return r.opponent && !(outcome == nowinner && r.stats.playerevent != r.stats.opponentevent);
}

std::vector<std::string> remarkkeys(uint8_t outcome, const slots& s) {
  if (outcome == nowinner) return {"d4a"};
  const char letter = outcome == opponentwon ? 'v' : 'd';
  const uint8_t chosen[3] = {s.first, s.second, s.third};
  std::vector<std::string> keys;
  // Slots 2, 0, 1 after the opponent's win give "v1c", "v2a" and "v3b".
  for (int k = 0; k < 3; ++k) keys.push_back({letter, static_cast<char>('1' + k), static_cast<char>('a' + chosen[k])});
  return keys;
}

std::vector<std::string> wrap(const std::string& text, int width, int (*measure)(const std::string&)) {
  std::vector<std::string> lines;
  std::istringstream words(text);
  std::string line;
  for (std::string word; words >> word;) {
    const std::string longer = line.empty() ? word : line + " " + word;
    // An empty line takes its word whatever the width, so a word that is too wide gets a line of
    // its own and no empty line is put out. Words past 80 characters are cut, not carried over.
    if (!line.empty() && (measure(longer) > width || longer.size() > linecharacters)) {
      lines.push_back(line);
      line = word.substr(0, linecharacters);
    } else {
      line = longer.substr(0, linecharacters);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace frontend::raceremarks
