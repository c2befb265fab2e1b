// Each track's seven best times: the ".hig" file beside the track file, held
// in the high-score area of trakdata while the track is current, extended by
// a new time and written back best first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/memory.h"

namespace frontend::highscores {

constexpr int rows = 7;
constexpr int namelength = 16;  // characters of a driver's name
constexpr uint16_t emptytime = 65535;
constexpr uint8_t nonewest = 255;

// 52 bytes; the file is seven of them, best first.
struct record {
  char name[namelength + 1];  // the driver, NUL-terminated
  char car[24];               // the player's car's name, NUL-terminated
  uint8_t outcome;            // 1 when the opponent finished first
  char opponent[8];           // "Bo/Flea": the opponent and its car; " " with none
  uint16_t time;              // twentieths of a second, little-endian; 65535 empty
};
static_assert(sizeof(record) == 52);
static_assert(offsetof(record, car) == 17);
static_assert(offsetof(record, outcome) == 41);
static_assert(offsetof(record, opponent) == 42);
static_assert(offsetof(record, time) == 50);
constexpr uint32_t tablebytes = rows * sizeof(record);  // 364

// loadhighscores: read the track's table, or write a new empty one.
constexpr int readtable = 0, createtable = 1;
// 0 success, 1 failure. Reading refuses a file that is not a table of seven
// records (another length, a text without its NUL or with bytes the fonts do
// not draw, an outcome other than 0 or 1, times out of order) and then holds
// seven empty records, as when there is no file. Either way the rows are in
// file order again and no row is the newest.
int16_t loadhighscores(int flag);
// Writes the rows best first (the old file stays until the new one is
// whole): 0 or the file writer's error.
uint16_t savehighscores();

// The track's table file: tracks folder + track name + ".hig".
std::string highscorepath();

// The record shown in row 0 (best) to 6, and the row of the newest entry.
record entry(int row);
uint8_t newest();
bool empty(const record& r);

// Race ticks at the rate as twentieths of a second; a time that does not
// fit stays out of every table (emptytime).
uint16_t twentieths(uint16_t ticks, uint16_t rate);
// The row a time in twentieths earns, or -1 when it is not below the
// seventh row's time. Equal times keep the older entry in front.
int placefor(uint16_t time);
// Puts a time in at its row with an empty name, pushing the worst out; texts
// too long for their fields are cut. The row (also the newest), or -1.
int insertentry(uint16_t time, const char* car, uint8_t outcome, const char* opponent);
void setname(int row, const char* name);

// The four column texts of a row as the table shows them: the opponent in
// parentheses when it won, the time as minutes, seconds and hundredths (an
// empty time as 0).
struct rowtexts {
  std::string name, car, opponent, time;
};
rowtexts formathighscore(int row);

// The table's columns and the rows' places on a 320 by 200 screen.
constexpr int16_t namecolumn = 16, carcolumn = 120, opponentcolumn = 224, timecolumn = 272;
// Draws one row at y in "fontn.fnt" in the colour, foreground only.
void drawhighscorerow(int row, int16_t y, uint16_t colour);
// Draws the whole table, its heading with the track's name, on the current
// drawing target; the newest row stands out.
void showhighscores();
// A finished race's time in ticks goes into the table when it earns a
// place: the table is shown with the new row, the driver types a name into
// the prompt's field, and the table is saved.
void addhighscore(uint16_t ticks, pc::farptr prompt, uint8_t outcome);

}  // namespace frontend::highscores
