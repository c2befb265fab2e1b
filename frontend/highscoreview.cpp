// The high-score table on the screen: its heading and seven rows, and the
// entry of a new best time, for which the driver types a name.
#include <string>

#include "drivers/mcga/driver.h"
#include "engine/display.h"
#include "engine/dialogs.h"
#include "engine/menuinput.h"
#include "engine/texts.h"
#include "engine/toolkit.h"
#include "frontend/fonts.h"
#include "frontend/gamesetup.h"
#include "frontend/highscores.h"
#include "race/cardata.h"
#include "race/opponent.h"

using engine::display::driverentries;

namespace frontend::highscores {
namespace {

namespace kit = engine::toolkit;

constexpr int16_t headingy = 5, columnsy = 15, firstrowy = 25, rowstep = 10;
constexpr int newestelement = 26;
constexpr int16_t prompty = 130;  // in the lower half, so the new row stays in view
constexpr uint32_t nametimeout = 30000;

uint16_t white() { return driverentries().colours.logicalcolours[14]; }

std::string maintext(const char* key) {
  char buffer[128];
  engine::texts::copytext(buffer, sizeof buffer, engine::texts::locatetext(engine::texts::mainresource(), key));
  return buffer;
}

void drawat(const std::string& text, int16_t x, int16_t y) { driverentries().drawtext(text.c_str(), x, y); }

// The opponent's column: its two-letter name and its car's short name.
std::string opponenttext() {
  if (gamesetup::currentsetup().opponent == 0) return " ";
  return std::string(race::opponent::opponentname()) + "/" + race::opponentshortname();
}

// The picture with the table on it goes to the screen.
void reveal() {
  kit::drawtobuffer();
  showhighscores();
  kit::flashsprite(kit::picturewindow(), 0);
}

}  // namespace

void drawhighscorerow(int row, int16_t y, uint16_t colour) {
  const rowtexts t = formathighscore(row);
  fonts::usesmallfont();
  driverentries().setfontcolours(colour, 0);
  drawat(t.name, namecolumn, y);
  drawat(t.car, carcolumn, y);
  drawat(t.opponent, opponentcolumn, y);
  drawat(t.time, timecolumn, y);
  kit::usedefaultfont();
}

void showhighscores() {
  kit::usedefaultfont();
  const std::string heading = maintext("hs1") + " '" + gamesetup::currentsetup().trackname + "'";
  kit::outlinetext(heading.c_str(), kit::centrex(heading.c_str()), headingy, white(), 0);
  const struct {
    const char* key;
    int16_t x;
  } columns[] = {{"hs2", namecolumn}, {"hs3", carcolumn}, {"hs5", opponentcolumn}, {"hs4", timecolumn}};
  for (const auto& c : columns) kit::outlinetext(maintext(c.key).c_str(), c.x, columnsy, white(), 0);
  for (int k = 0; k < rows; ++k) {
    const uint16_t colour = k == newest() ? engine::dialogs::elementcolour(newestelement) : 0;
    drawhighscorerow(k, static_cast<int16_t>(firstrowy + rowstep * k), colour);
  }
}

void addhighscore(uint16_t ticks, pc::farptr prompt, uint8_t outcome) {
  const uint16_t time = twentieths(ticks, gamesetup::currentsetup().tickrate);
  const int row = insertentry(time, race::playercarname(), outcome, opponenttext().c_str());
  if (row < 0) {
    showhighscores();
    return;
  }
  reveal();
  int16_t field[2] = {0, 0};
  engine::dialogs::showdialog(engine::dialogs::fields, false, prompt, engine::dialogs::centred, prompty,
                              engine::dialogs::elementcolour(engine::dialogs::frameelement), field);
  engine::menuinput::waitrelease();
  char name[namelength + 1] = {};
  kit::inputtext(name, namelength, field[0], field[1], nametimeout);
  setname(row, name);
  reveal();
  savehighscores();
  reveal();
}

}  // namespace frontend::highscores
