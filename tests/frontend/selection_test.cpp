// The car and the opponent selection driven by scripted keys: the car list
// stepped round both ways, paint and gearbox, the idle screen leaving by
// itself, the opponents stepped round and chosen with or without a car of
// their own, and the opponent's car chosen beside the portrait.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontend/carselect.h"
#include "frontend/opponentselect.h"
#include "race/viewsettings.h"
#include "tests/frontend/screenstage.h"

namespace screentest {
namespace {

namespace gs = frontend::gamesetup;

// The car selection's buttons from "done": next, previous, gearbox, paint.
const std::string next = "key Down\nwait 5\n", enter = "key Enter\nwait 20\n";
std::string button(int n) { return keys("Down", n); }

struct carcase {
  const char* name;
  const char* startid;
  std::string script;
  const char* id;
  uint8_t paint, gearbox;
};

void PrintTo(const carcase& c, std::ostream* os) { *os << c.name; }

class CarSelection : public ScreenStage, public ::testing::WithParamInterface<carcase> {};

TEST_P(CarSelection, LeavesWithTheChosenCarPaintAndGearbox) {
  const carcase& c = GetParam();
  boot("wait 10\n" + c.script);
  char id[gs::carid];
  std::memcpy(id, c.startid, gs::carid);
  uint8_t paint = 0, gearbox = gs::automatic;
  frontend::carselect::selectcar(id, paint, gearbox, 0);
  EXPECT_EQ(std::string(id, gs::carid), c.id);
  EXPECT_EQ(paint, c.paint);
  EXPECT_EQ(gearbox, c.gearbox);
  EXPECT_EQ(race::viewsettings::current().demo, 0) << "idling here never starts the demo";
}

// The cars in the sample folder, sorted: BULL, COUN, FLEA, MULE; each has
// six paint sets.
INSTANTIATE_TEST_SUITE_P(
    Keys, CarSelection,
    ::testing::Values(
        carcase{"DoneAtOnce", "COUN", enter, "COUN", 0, gs::automatic},
        carcase{"EscActsOnTheSelectedButton", "COUN", button(1) + "key Esc\nwait 20\nkey Up\nwait 5\nkey Esc\nwait 20\n",
                "FLEA", 0, gs::automatic},
        carcase{"NextWrapsToTheFirst", "MULE", button(1) + enter + "key Up\nwait 5\n" + enter, "BULL", 0,
                gs::automatic},
        carcase{"PreviousWrapsToTheLast", "BULL", button(2) + enter + button(3) + enter, "MULE", 0, gs::automatic},
        carcase{"AnIdNotInTheFolderStartsAtTheFirst", "XXXX", enter, "BULL", 0, gs::automatic},
        carcase{"GearboxToggles", "COUN", button(3) + enter + button(2) + enter, "COUN", 0, 0},
        carcase{"UpWrapsToPaintAndThePaintSetsComeRound", "COUN",
                "key Up\nwait 5\n" + keys("Enter", 7) + "key Down\nwait 5\n" + enter, "COUN", 1, gs::automatic},
        carcase{"LeftAloneItLeavesWithTheCar", "FLEA", "", "FLEA", 0, gs::automatic}),
    [](const auto& info) { return std::string(info.param.name); });

class CarScreen : public ScreenStage {};

// Only the first 32 car files found are offered: with 44 in the folder, 32
// steps forward come back to the car the list starts with.
TEST_F(CarScreen, OffersAtMost32Cars) {
  for (int k = 0; k < 40; ++k) {
    char id[5];
    std::snprintf(id, sizeof id, "%04d", k);
    fs::copy_file(found("carcoun.res"), work / "game" / ("car" + std::string(id) + ".res"));
    fs::copy_file(found("qxcoun.p3s"), work / "game" / ("qx" + std::string(id) + ".p3s"));
  }
  std::string script = button(1);
  for (int k = 0; k < 32; ++k) script += "key Enter\nwait 100\n";
  boot("wait 10\n" + script + "key Up\nwait 5\n" + enter);
  char id[gs::carid];
  std::memcpy(id, "0000", gs::carid);
  uint8_t paint = 0, gearbox = gs::automatic;
  frontend::carselect::selectcar(id, paint, gearbox, 0);
  EXPECT_EQ(std::string(id, gs::carid), "0000");
}

TEST_F(CarScreen, WithoutCarFilesNothingChanges) {
  for (const char* name : {"carbull.res", "carcoun.res", "carflea.res", "carflea.pre", "carmule.res"})
    fs::remove(found(name));
  boot("");
  char id[gs::carid];
  std::memcpy(id, "COUN", gs::carid);
  uint8_t paint = 3, gearbox = 0;
  frontend::carselect::selectcar(id, paint, gearbox, 0);
  EXPECT_EQ(std::string(id, gs::carid), "COUN");
  EXPECT_EQ(paint, 3);
  EXPECT_EQ(gearbox, 0);
}

TEST_F(CarScreen, ShowsTheTurningCarItsGraphAndDescription) {
  boot("wait 100\nshot carselect\n" + button(1) + enter + "wait 100\nshot carselect-next\n" + "key Up\nwait 5\n" + enter);
  char id[gs::carid];
  std::memcpy(id, "COUN", gs::carid);
  uint8_t paint = 0, gearbox = gs::automatic;
  frontend::carselect::selectcar(id, paint, gearbox, 0);
  EXPECT_EQ(shotsum("carselect"), 3270367087u);
  EXPECT_EQ(shotsum("carselect-next"), 2750256135u);
}

// The opponent selection's buttons from "done", leftwards: car, nobody,
// next, previous (the car button is skipped without an opponent).
std::string leftof(int n) { return keys("Left", n); }

struct opponentcase {
  const char* name;
  uint8_t startopponent;
  std::string script;
  uint8_t opponent;
  const char* opponentcar;  // nullptr: none chosen
  uint8_t paint;
};

void PrintTo(const opponentcase& c, std::ostream* os) { *os << c.name; }

class OpponentSelection : public ScreenStage, public ::testing::WithParamInterface<opponentcase> {};

TEST_P(OpponentSelection, WritesTheOpponentAndItsCar) {
  const opponentcase& c = GetParam();
  boot("wait 10\n" + c.script);
  gs::gamesetup& setup = gs::currentsetup();
  setup.opponent = c.startopponent;
  setup.playerpaint = 1;
  frontend::opponentselect::selectopponent();
  EXPECT_EQ(setup.opponent, c.opponent);
  if (c.opponentcar == nullptr) {
    EXPECT_EQ(static_cast<uint8_t>(setup.opponentcar[0]), gs::nocar);
  } else {
    EXPECT_EQ(std::string(setup.opponentcar, gs::carid), c.opponentcar);
    EXPECT_EQ(setup.opponentpaint, c.paint);
  }
}

// Done is selected first; the player drives the Courier in paint set 1. An
// opponent's car not chosen yet starts the car list at its first car.
INSTANTIATE_TEST_SUITE_P(
    Keys, OpponentSelection,
    ::testing::Values(
        opponentcase{"NobodyStaysNobody", 0, enter, 0, nullptr, 0},
        opponentcase{"NextFromNobodyIsTheFirst", 0, leftof(2) + enter + keys("Right", 3) + enter, 1, "COUN", 0},
        opponentcase{"PreviousFromNobodyIsTheLast", 0, leftof(3) + enter + leftof(1) + enter, 6, "COUN", 0},
        opponentcase{"PreviousFromTheFirstIsTheLast", 1, leftof(4) + enter + leftof(1) + enter, 6, "COUN", 0},
        opponentcase{"NextFromTheLastIsTheFirst", 6, leftof(3) + enter + leftof(2) + enter, 1, "COUN", 0},
        opponentcase{"NobodyClearsTheCar", 3, leftof(2) + enter + "key Right\nwait 5\n" + enter, 0, nullptr, 0},
        opponentcase{"TheOpponentsCarChosenBesideThePortrait", 2,
                     leftof(1) + enter + "wait 100\n" + keys("Down", 1) + enter + enter +
                         "key Up\nwait 5\n" + enter + "key Right\nwait 5\n" + enter,
                     2, "FLEA", 0}),
    [](const auto& info) { return std::string(info.param.name); });

class OpponentScreen : public ScreenStage {};

TEST_F(OpponentScreen, ShowsThePortraitAndDescriptionAndTheCarBesideIt) {
  boot("wait 100\nshot opponent-nobody\n" + leftof(2) + enter + "wait 100\nshot opponent-first\n" + keys("Right", 2) + enter +
       "wait 100\nshot carselect-opponent\n" + enter + "key Right\nwait 5\n" + enter);
  frontend::opponentselect::selectopponent();
  EXPECT_EQ(shotsum("opponent-nobody"), 1822137874u);
  EXPECT_EQ(shotsum("opponent-first"), 138323822u);
  EXPECT_EQ(shotsum("carselect-opponent"), 3209429291u);
}

}  // namespace
}  // namespace screentest
