// The high-score table as data: read from and written to the track's ".hig"
// file, checked before a byte of it is believed, and extended by a new time.
#include "frontend/highscores.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "engine/files.h"
#include "engine/formats.h"
#include "engine/loading.h"
#include "frontend/gamesetup.h"
#include "frontend/main.h"
#include "frontend/trakdata.h"
#include "platform/modulestate.h"
#include "race/tables.h"

namespace frontend::highscores {
namespace {

constexpr uint16_t storedrate = 20;  // times are kept in twentieths

struct highscoresstate {
  uint8_t order[rows] = {0, 1, 2, 3, 4, 5, 6};  // row k shows record order[k]
  uint8_t newest = nonewest;
};
pc::modulestate<highscoresstate> self;

pc::farptr area() { return race::tables::table(offsetof(trakdata::layout, highscores)); }
pc::farptr slotat(int slot) { return area() + static_cast<int32_t>(slot * sizeof(record)); }

record load(int slot) {
  record r;
  pc::read(slotat(slot), &r, sizeof r);
  return r;
}
void store(int slot, const record& r) { pc::write(slotat(slot), &r, sizeof r); }

void resetorder() {
  for (int k = 0; k < rows; ++k) self.order[k] = static_cast<uint8_t>(k);
  self.newest = nonewest;
}

template <size_t n>
void settext(char (&field)[n], const char* text) {
  std::memset(field, 0, n);
  std::memcpy(field, text, strnlen(text, n - 1));
}

template <size_t n>
void setdots(char (&field)[n]) {
  std::memset(field, '.', n - 1);
  field[n - 1] = '\0';
}

// A field read as far as its NUL, never past its end.
template <size_t n>
std::string text(const char (&field)[n]) {
  return std::string(field, strnlen(field, n));
}

record emptyrecord() {
  record r{};
  setdots(r.name);
  setdots(r.car);
  settext(r.opponent, "../....");
  r.time = emptytime;
  return r;
}

void filltableempty() {
  for (int i = 0; i < rows; ++i) store(i, emptyrecord());
}

// A text field holds its NUL and only characters the fonts draw before it.
bool goodtext(std::span<const char> field) {
  for (char c : field) {
    if (c == '\0') return true;
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
  }
  return false;
}

bool goodtable() {
  uint16_t previous = 0;
  for (int i = 0; i < rows; ++i) {
    const record r = load(i);
    if (!goodtext(r.name) || !goodtext(r.car) || !goodtext(r.opponent) || r.outcome > 1) return false;
    if (r.time < previous) return false;
    previous = r.time;
  }
  return true;
}

// The table's file is exactly its seven records; nothing longer is read.
bool readfile(const std::string& path) {
  if (engine::files::filebytes(path.c_str(), false) != tablebytes) return false;
  return !engine::files::loadfileatquiet(path.c_str(), area(), tablebytes).isnull() && goodtable();
}

uint16_t writefile(const std::string& path) {
  return engine::files::savefile(path.c_str(), area(), tablebytes);
}

// The disk-error box asks (and may be declined) while the table's file is
// read or written.
template <typename F>
auto asking(F fn) {
  const bool before = engine::loading::askflag();
  engine::loading::setaskflag(true);
  auto result = fn();
  engine::loading::setaskflag(before);
  return result;
}

// The records in row order, so that the file and memory both hold the table
// best first.
void sortrecords() {
  record sorted[rows];
  for (int k = 0; k < rows; ++k) sorted[k] = load(self.order[k]);
  for (int k = 0; k < rows; ++k) store(k, sorted[k]);
  for (int k = 0; k < rows; ++k) self.order[k] = static_cast<uint8_t>(k);
}

}  // namespace

std::string highscorepath() {
  return engine::files::makepath(startup::tracksfolder(), gamesetup::currentsetup().trackname, ".hig");
}

int16_t loadhighscores(int flag) {
  resetorder();
  const std::string path = highscorepath();
  if (flag == createtable) {
    filltableempty();
    return asking([&] { return writefile(path); }) == 0 ? 0 : 1;
  }
  if (asking([&] { return readfile(path); })) return 0;
  filltableempty();
  return 1;
}

uint16_t savehighscores() {
  sortrecords();
  return asking([&] { return writefile(highscorepath()); });
}

record entry(int row) { return load(self.order[std::clamp(row, 0, rows - 1)]); }
uint8_t newest() { return self.newest; }
bool empty(const record& r) { return r.time == emptytime; }

uint16_t twentieths(uint16_t ticks, uint16_t rate) {
  const uint32_t t = rate == 10 ? 2u * ticks : ticks;
  return static_cast<uint16_t>(std::min<uint32_t>(t, emptytime));
}

int placefor(uint16_t time) {
  if (time >= entry(rows - 1).time) return -1;
  int p = 0;
  while (entry(p).time <= time) ++p;
  return p;
}

int insertentry(uint16_t time, const char* car, uint8_t outcome, const char* opponent) {
  const int p = placefor(time);
  if (p < 0) return -1;
  const uint8_t slot = self.order[rows - 1];
  std::copy_backward(self.order + p, self.order + rows - 1, self.order + rows);
  self.order[p] = slot;
  self.newest = static_cast<uint8_t>(p);
  record r{};
  settext(r.car, car);
  r.outcome = outcome;
  settext(r.opponent, opponent);
  r.time = time;
  store(slot, r);
  return p;
}

void setname(int row, const char* name) {
  const int slot = self.order[std::clamp(row, 0, rows - 1)];
  record r = load(slot);
  settext(r.name, name);
  store(slot, r);
}

rowtexts formathighscore(int row) {
  const record r = entry(row);
  rowtexts t{text(r.name), text(r.car), text(r.opponent), engine::formats::formattime(empty(r) ? 0 : r.time, true, storedrate)};
  if (r.outcome == 1) t.opponent = "(" + t.opponent + ")";
  return t;
}

}  // namespace frontend::highscores
