// The real program in batch mode, in a game folder of its own: every command,
// its aliases, usage lines and errors, compared line by line.
#include <gtest/gtest.h>

#include <optional>

#include "tests/garage/carfiles.h"
#include "tests/garage/runner.h"

namespace garagetest {
namespace {

using lines = std::vector<std::string>;

// The settings every gamefolder starts with. Results are compared with this text byte for byte, so
// changing a line here also changes what configwith, bothgroups and the expected outputs must say.
const std::string configfile =
    "vortag=.\n"
    "garage=garage\n"
    "locked=coun\n"
    "group=fast:pmin,fgto\n"
    "group=old:abcd\n";

// Game: abcd (resource file name in mixed case), coun (locked), jagu (no
// second dashboard picture), pmin (packed). Garage: fgto (packed), pcar
// (a name longer than the list's name column).
struct gamefolder {
  // Builds the two folders first, then the cars, then the settings. The relative paths in the
  // settings hold because the tests run the program with the game folder as its directory.
  gamefolder() {
    game = root.path;
    garage = game / "garage";
    // The garage must exist before the program starts: besides receiving two cars below, a missing
    // one would be created and announced ahead of the banner, shifting the expected lines.
    fs::create_directory(garage);
    makecar(game, "abcd", "Alpha Bravo");
    // Needs the lower-case file makecar has just written. The case "car ABCD" then expects the car
    // to be found all the same and its file listed with the spelling on disk.
    fs::rename(game / "carabcd.res", game / "CarAbcd.RES");
    makecar(game, "coun", "Countach");
    // The last argument leaves out the second dashboard picture. That is why the list marks this
    // car with "!" and "car jagu" counts three files instead of four.
    makecar(game, "jagu", "Jaguar Type", variant::plain, false);
    makecar(game, "pmin", "Porsche Mini", variant::packed);
    makecar(garage, "fgto", "Ferrari GTO", variant::packed);
    // The name has 33 characters, three more than the list's 30-character column, so its row shows
    // the ID directly after the name.
    makecar(garage, "pcar", "Pace Car of the Grand Prix Circus");
    writetext(game / "bxyd.cfg", configfile);
  }
  tempfolder root;
  fs::path game, garage;
};

// Builds one expected row. A short name is padded to 30 characters, so "Countach" gets 22 spaces
// before COUN; a longer one is left whole, never cut. The rest carries the "!" or a space, two
// spaces and the place.
std::string listed(std::string name, const std::string& id, const std::string& rest) {
  if (name.size() < 30) name.resize(30, ' ');
  return name + id + rest;
}

// Game cars come first, then garage cars, each part in order of ID. Other tables pick rows by
// index, 0 to 3 for the game and 4 and 5 for the garage, so a new row must be followed up in each
// of them. The first and last car rows are written out in full, which pins the column width
// without the help of listed.
const lines everycar = {
    "Alpha Bravo                   ABCD   Vortag",
    listed("Countach", "COUN", "   Vortag"),
    listed("Jaguar Type", "JAGU", "!  Vortag"),
    listed("Porsche Mini", "PMIN", "   Vortag"),
    listed("Ferrari GTO", "FGTO", "   Garage"),
    "Pace Car of the Grand Prix CircusPCAR   Garage",
    "6 cars found",
    "",
};

// Copies rows out of everycar while the globals are initialised. Within one source file that
// happens in order of definition, so everycar has to stay above these two and above the case
// table.
const lines gamecars = {everycar[0], everycar[1], everycar[2], everycar[3], "4 cars found", ""};
const lines garagecars = {everycar[4], everycar[5], "2 cars found", ""};

// Expected for plain "help" and also for "help cars": a topic other than filters falls back to
// this list. The text is compared character by character, the closing empty line included.
const lines commandhelp = {
    "addto <group> <car(s)> - Add car(s) to group",
    "car <carID> - Display information about a car",
    "cars - Display number of cars in Vortag & garage",
    "delgroup|rmgroup <group> - Delete a group",
    "dirs - Display current directories",
    "exit|quit - Leave Boxyard",
    "group|g <group> - List cars in group",
    "groups|gs - List groups",
    "groupthese|gt <group> - Add all cars currently in Vortag to group",
    "lg|lp <car(s)> - List cars among the ones in the garage",
    "list|l <car(s)> - List cars among all available",
    "lock <carID> - Lock car",
    "locked - List locked car IDs",
    "ls <car(s)> - List cars among those ready in Vortag",
    "only <group> - Bring all cars in group and park all others",
    "park <car(s)> - Park car(s) in garage",
    "removefrom|rf <group> <car(s)> - Remove car(s) from group",
    "retrieve|bring <car(s)> - Bring car(s) back to Vortag",
    "unlock <carID> - Unlock car",
    "",
    "Type 'help filters' for more information on car lists",
    "",
};

// Expected for "help FILTERS", which also shows that the topic is matched without regard to case.
const lines filterhelp = {
    "Most commands in which a car o more can be specified,",
    "where you see a parameter like <car(s)> can use any of",
    "the following:",
    "",
    "- A single car ID, e.g.: pmin",
    "- A group preceeded by a # sign, e.g.: #mycars",
    "- A filter such as: Porsche*",
    "- A comma-separated list of any of the above: jagu,*n,#orig,fgto",
    "",
    "Comma-separated lists are called ad-hoc groups in contrast",
    "to referenced groups, which are preceeded by a #.",
    "Filters can be of either of the forms:",
    "",
    "*xyz - ending in xyz",
    "xyz* - beginning with xyz",
    "*xyz* - containing xyz",
    "xyz - also containing xyz (as long as length is not 4)",
    "",
    "Four characters in a row will be assumed to be a car ID",
    "",
};

// Builds the settings expected after a change, with the folder lines fixed. An empty locked still
// leaves the line "locked=" in place, as "unlock coun" expects once the last lock is gone.
std::string configwith(const std::string& locked, const std::string& groups) {
  return "vortag=.\ngarage=garage\nlocked=" + locked + "\n" + groups;
}
// The group lines of configfile, so configwith("coun", bothgroups) equals configfile. Cases that
// change only a lock, or add a group at the end, build on it.
const std::string bothgroups = "group=fast:pmin,fgto\ngroup=old:abcd\n";

// A command that could not do what it was asked ends batch mode with 1.
constexpr int failed = 1;

// One command line and all that is checked after it. The cases fill the fields by position, so a
// failing command that saves nothing must still spell out std::nullopt to reach the exit code.
struct batchcase {
  std::string command;
  lines output;                      // after the banner
  std::optional<std::string> saved = std::nullopt;  // bxyd.cfg afterwards, when it changes
  int code = 0;
};

class batchcommand : public testing::TestWithParam<batchcase> {};

// Each case gets a fresh folder, so a parked car or a saved group cannot reach the next one and
// the order of the table does not matter. Only the output, the exit code and the settings are
// checked here, not where the car files end up.
TEST_P(batchcommand, printsItsLinesAndSavesWhatItChanged) {
  const batchcase& c = GetParam();
  gamefolder folder;
  runresult result = runboxyard(folder.game, splitwords(c.command));
  EXPECT_EQ(result.code, c.code);
  EXPECT_EQ(result.lines, withbanner(c.output));
  // Without a saved text the settings must still equal configfile, so every case also checks that
  // nothing was written by accident.
  EXPECT_EQ(readtext(folder.game / "bxyd.cfg"), c.saved.value_or(configfile));
}

// The exit code follows the whole command: "park ABCD,coun" parks abcd, yet ends with 1 because
// coun is locked. Finding nothing to list, or finding a lock or group entry already as asked, ends
// with 0, and so does "only" when it has to leave a locked car behind. Group names and IDs are
// saved in lower case, so "addto New" writes "group=new". Taking the last car out of a group
// removes the group, as "rf old abcd" shows, and a car matched several times is resolved once.
const batchcase cases[] = {
    // Information
    {"cars", {"4 cars ready for Vortag", "2 cars parked", "6 total cars", "1 locked", ""}},
    {"dirs", {"Vortag directory: .", "Garage directory: garage", ""}},
    {"car ABCD",
     {"Car name: Alpha Bravo", "Car ID:   ABCD", "Found in: Vortag", "Groups:   old", "Files:    4",
      "  - CarAbcd.RES (unpacked)", "  - qxdaabcd.vsh (unpacked)", "  - qxdbabcd.vsh (unpacked)",
      "  - qxabcd.3sh (unpacked)", ""}},
    {"car fgto",
     {"Car name: Ferrari GTO", "Car ID:   FGTO", "Found in: Garage", "Groups:   fast", "Files:    4",
      "  - carfgto.res (unpacked)", "  - qxdafgto.pvs (packed)", "  - qxdbfgto.pvs (packed)",
      "  - qxfgto.p3s (packed)", ""}},
    {"car jagu",
     {"Car name: Jaguar Type", "Car ID:   JAGU", "Found in: Vortag", "Groups:   None", "Files:    3",
      "  - carjagu.res (unpacked)", "  - qxdajagu.vsh (unpacked)", "  - qxjagu.3sh (unpacked)", ""}},
    {"car abcd,pmin", {"Only a single car ID allowed for this command", ""}, std::nullopt, failed},
    {"car zzzz", {"Car not found: zzzz", ""}, std::nullopt, failed},
    {"car", {"Use: car <carid>", ""}, std::nullopt, failed},
    {"car abcd pmin", {"Use: car <carid>", ""}, std::nullopt, failed},
    // Listing
    {"list", everycar},
    {"l *", everycar},
    {"LIST *", everycar},
    {"ls", gamecars},
    {"lp", garagecars},
    {"lg *", garagecars},
    {"list p*", {everycar[3], everycar[5], "2 cars found", ""}},
    {"l *gto", {everycar[4], "1 car found", ""}},
    {"list jag", {everycar[2], "1 car found", ""}},
    {"list #fast", {everycar[3], everycar[4], "2 cars found", ""}},
    {"ls fgto", {"No cars found", ""}},
    {"list zzzz", {"No cars found", ""}},
    // Moving
    {"park abcd", {"Successfully parked abcd", ""}},
    {"park ABCD,coun", {"Successfully parked abcd", "Car is locked and cannot be parked: coun", ""}, std::nullopt,
     failed},
    {"park coun", {"Car is locked and cannot be parked: coun", ""}, std::nullopt, failed},
    {"park zzzz", {"Car not found: zzzz", ""}, std::nullopt, failed},
    {"park nothing*", {"Car not found: ", ""}, std::nullopt, failed},
    {"park #fast", {"Successfully parked pmin", "Car not found: fgto", ""}, std::nullopt, failed},
    {"park", {"Use: park <carID>", ""}, std::nullopt, failed},
    {"park abcd pmin", {"Use: park <carID>", ""}, std::nullopt, failed},
    {"retrieve fgto", {"Successfully retrieved fgto", ""}},
    {"bring #fast", {"Car not found: pmin", "Successfully retrieved fgto", ""}, std::nullopt, failed},
    {"retrieve", {"Use: retrieve|bring <carID>", ""}, std::nullopt, failed},
    {"bring a b", {"Use: retrieve|bring <carID>", ""}, std::nullopt, failed},
    {"only fast",
     {"Successfully parked abcd", "", "Car is locked and cannot be parked: coun", "", "Successfully parked jagu", "",
      "Successfully retrieved fgto", ""}},
    {"only #nope", {"Group not found: nope", ""}, std::nullopt, failed},
    {"only", {"Use: only <group>", ""}, std::nullopt, failed},
    // Groups
    {"groups", {"fast", "old", "", "2 groups", ""}},
    {"gs", {"fast", "old", "", "2 groups", ""}},
    {"group fast",
     {"Porsche Mini (PMIN) - Found in Vortag", "Ferrari GTO (FGTO) - Found in garage", "", "2 cars found", ""}},
    {"g #OLD", {"Alpha Bravo (ABCD) - Found in Vortag", "", "1 cars found", ""}},
    {"group nope", {"Group not found: nope", ""}, std::nullopt, failed},
    {"group", {"Please specify a group name", ""}, std::nullopt, failed},
    {"g a b", {"Please specify a group name", ""}, std::nullopt, failed},
    {"addto fast abcd", {"Added abcd to fast", ""}, configwith("coun", "group=fast:pmin,fgto,abcd\ngroup=old:abcd\n")},
    {"addto fast pmin", {"Car pmin is already present in group fast", ""}, configfile},
    {"addto New abcd,pmin", {"Created group New with car abcd", "Added pmin to New", ""},
     configwith("coun", bothgroups + "group=new:abcd,pmin\n")},
    {"addto fast nothing*", {"invalid car id: ", ""}, configfile, failed},
    {"addto a:b abcd", {"Invalid group name: a:b", ""}, configfile, failed},
    {"addto a,b abcd", {"Invalid group name: a,b", ""}, configfile, failed},
    {"addto fast", {"Use: addto <group> <carid>", ""}, std::nullopt, failed},
    {"addto a b c d e f", {"Use: addto <group> <carid>", ""}, std::nullopt, failed},
    {"removefrom fast pmin", {"Removed pmin from group fast", ""}, configwith("coun", "group=fast:fgto\ngroup=old:abcd\n")},
    {"rf old abcd", {"Removed group old", ""}, configwith("coun", "group=fast:pmin,fgto\n")},
    {"rf fast abcd", {"Car abcd was not in that group", ""}, configfile},
    {"rf fast zz*", {"invalid car id: ", ""}, configfile, failed},
    {"removefrom nope abcd", {"Group not found: nope", ""}, std::nullopt, failed},
    {"removefrom fast", {"Use: removefrom/rf <group> <carid>", ""}, std::nullopt, failed},
    {"delgroup #fast", {"Removed group fast", ""}, configwith("coun", "group=old:abcd\n")},
    {"rmgroup nope", {"Group not found: nope", ""}, std::nullopt, failed},
    {"delgroup", {"Use: delgroup|rmgroup <group>", ""}, std::nullopt, failed},
    {"groupthese mine",
     {"Created group mine with car abcd", "", "Added coun to mine", "", "Added jagu to mine", "",
      "Added pmin to mine", ""},
     configwith("coun", bothgroups + "group=mine:abcd,coun,jagu,pmin\n")},
    {"gt", {"Use: groupthese|gs <group>", ""}, std::nullopt, failed},
    // Locks
    {"lock ABCD", {"Locked ABCD", ""}, configwith("coun,abcd", bothgroups)},
    {"lock coun", {"Car already locked: COUN", ""}},
    {"lock abc", {"Invalid car ID: ABC", ""}, std::nullopt, failed},
    {"lock ab,c", {"Only one car ID allowed for this command", ""}, std::nullopt, failed},
    {"lock", {"Use: lock <carID>", ""}, std::nullopt, failed},
    {"unlock coun", {"Unlocked car: COUN", ""}, configwith("", bothgroups)},
    {"unlock abcd", {"Car already unlocked: ABCD", ""}},
    {"unlock abcde", {"Invalid car ID: ABCDE", ""}, std::nullopt, failed},
    {"unlock", {"Use: lock <carID>", ""}, std::nullopt, failed},
    {"locked", {"Locked cars: coun", ""}},
    // The rest
    {"version", {"Boxyard v1.1 - the Vortag car garage, by the Vortag team", ""}},
    {"ver", {"Boxyard v1.1 - the Vortag car garage, by the Vortag team", ""}},
    {"resolve p*", {"pmin,pcar", ""}},
    {"resolve abcd,*cd,ABCD", {"abcd", ""}},
    {"resolve #fast", {"pmin,fgto", ""}},
    {"resolve #nope", {"", ""}},
    {"help", commandhelp},
    {"help cars", commandhelp},
    {"help FILTERS", filterhelp},
    {"exit", {}},
    {"quit", {}},
    {"frobnicate now", {"Uknown command: frobnicate", ""}, std::nullopt, failed},
};

// No name generator is given, so the tests are numbered by position from 0: "cars" is 0, "dirs" is
// 1. A case inserted in the middle renumbers those after it, which matters to test filters.
INSTANTIATE_TEST_SUITE_P(everycommand, batchcommand, testing::ValuesIn(cases));

// Runs without any bxyd.cfg. The expected "1 locked" therefore comes from the defaults, not from a
// setting.
TEST(batchmode, anEmptyConfigurationGivesTheDefaultsAndTheNewGarageIsAnnounced) {
  tempfolder root;
  makecar(root.path, "abcd", "Alpha Bravo");
  runresult result = runboxyard(root.path, {"cars"});
  EXPECT_EQ(result.code, 0);
  // Written out in full because the announcement of the new garage comes before the banner.
  EXPECT_EQ(result.lines, (lines{"", "Created garage directory at garage", "", "Boxyard 1.0", "", "1 cars ready for Vortag",
                                 "0 cars parked", "1 total cars", "1 locked", ""}));
  // The announcement alone proves little; the folder must really be there.
  EXPECT_TRUE(fs::is_directory(root.path / "garage"));
}

// Nothing written back into bxyd.cfg may hold a control character: a newline
// in a group name would make a setting of its own. What is refused is shown
// with its control characters made visible.
TEST(batchmode, controlCharactersAreRefusedInTheNamesAndIdsThatAreSaved) {
  // The arguments are kept as a list and handed over one by one, so a newline stays inside its
  // argument instead of being taken for a gap between words.
  struct testcase {
    std::vector<std::string> arguments;
    lines output;
  };
  // Control characters appear as a caret and the character 64 places higher: newline, 10, becomes
  // ^J, and escape, 27, becomes ^[. The lock case also turns to upper case, hence A^ABC. Both bad
  // IDs are exactly four characters long, so their length alone would not get them refused. The
  // literals are split because a following b or c would be read as part of the hex escape.
  const testcase cases[] = {
      {{"addto", "g\nvortag=/nonexistent", "coun"}, {"Invalid group name: g^Jvortag=/nonexistent", ""}},
      {{"addto", "g\ngarage=elsewhere", "coun"}, {"Invalid group name: g^Jgarage=elsewhere", ""}},
      {{"addto", "fast", "ab\x1b" "c"}, {"invalid car id: ab^[c", ""}},
      {{"lock", "a\x01" "bc"}, {"Invalid car ID: A^ABC", ""}},
  };
  for (const testcase& c : cases) {
    // A new folder for each case, so that a setting let through by one cannot hide or cause a
    // failure in another.
    gamefolder folder;
    runresult result = runboxyard(folder.game, c.arguments);
    EXPECT_EQ(result.lines, withbanner(c.output)) << c.arguments[1];
    // The message could be right while the file was changed anyway, so the saved text is compared
    // as well.
    EXPECT_EQ(readtext(folder.game / "bxyd.cfg"), configfile) << c.arguments[1];
  }
}

// The name comes from the car's own file rather than from the command line, and is shown the same
// way: escape as ^[ and bell, 7, as ^G.
TEST(batchmode, aCarNameIsShownWithItsControlCharactersVisible) {
  gamefolder folder;
  makecar(folder.game, "evil", "Evil\x1b]0;owned\x07" "Car");
  runresult result = runboxyard(folder.game, {"car", "evil"});
  // Stops the test before index 2, the first line after the two of the banner, could be read past
  // the end.
  ASSERT_GE(result.lines.size(), 3u);
  EXPECT_EQ(result.lines[2], "Car name: Evil^[]0;owned^GCar");
}

// The folder has neither cars nor settings, so other start-up lines come first; only the last two
// lines are compared.
TEST(batchmode, groupTheseWithoutCarsSaysSo) {
  tempfolder root;
  runresult result = runboxyard(root.path, {"groupthese", "mine"});
  // Without two lines, end() - 2 would point before the beginning.
  ASSERT_GE(result.lines.size(), 2u);
  EXPECT_EQ(lines(result.lines.end() - 2, result.lines.end()), (lines{"No cars to add to group", ""}));
}

// Fifty groups are the limit, and it applies to creating one, not to adding cars to one that
// exists.
TEST(batchmode, aFiftyFirstGroupIsNotCreated) {
  gamefolder folder;
  std::string full = "vortag=.\ngarage=garage\nlocked=coun\n";
  // Makes g1 to g50, which fills the list exactly.
  for (int i = 1; i <= 50; ++i) full += "group=g" + std::to_string(i) + ":abcd\n";
  writetext(folder.game / "bxyd.cfg", full);
  runresult result = runboxyard(folder.game, {"addto", "new", "abcd,pmin"});
  // The refusal appears twice because each of the two cars tries to create the missing group for
  // itself.
  EXPECT_EQ(result.lines, withbanner({"Too many groups, cannot create group new",
                                      "Too many groups, cannot create group new", ""}));
  EXPECT_EQ(readtext(folder.game / "bxyd.cfg"), full);
  // Goes on in the same folder, which works because the refused command left the settings as they
  // were. The last group still takes a car although the list is full.
  result = runboxyard(folder.game, {"addto", "g50", "pmin"});
  EXPECT_EQ(result.lines, withbanner({"Added pmin to g50", ""}));
}

TEST(batchmode, aParkOntoAFileOfTheSameNameIsRefused) {
  gamefolder folder;
  // Puts a file in the way of just one of the car's four files. The others could be moved, but the
  // park must be refused as a whole.
  writetext(folder.garage / "qxpmin.p3s", "someone else's");
  // Taken after the obstacle is in place and before the run, so that it counts as part of the
  // state to be kept.
  filemap before = together(folder.game, folder.garage);
  runresult result = runboxyard(folder.game, {"park", "pmin"});
  EXPECT_EQ(result.code, failed);
  EXPECT_EQ(result.lines, withbanner({"Cannot move PMIN: qxpmin.p3s already exists in garage", ""}));
  expectunchanged(before, folder.game, folder.garage);
}

TEST(batchmode, aConfigurationThatCannotBeWrittenEndsWithTheFailureCode) {
  gamefolder folder;
  // A directory of that name cannot be opened as a file, so the write fails even for a user whom
  // file permissions would not stop.
  fs::create_directory(folder.game / "bxyd.cfg.new");  // where the new file would be made
  runresult result = runboxyard(folder.game, {"lock", "abcd"});
  EXPECT_EQ(result.code, failed);
  ASSERT_FALSE(result.lines.empty());
  // rfind with position 0 tests for a prefix. The reason after it is left open, since its wording
  // may differ between systems.
  EXPECT_EQ(result.lines.back().rfind("Error: could not write bxyd.cfg: ", 0), 0u) << result.lines.back();
  // The old settings must survive a failed save whole, neither emptied nor half written.
  EXPECT_EQ(readtext(folder.game / "bxyd.cfg"), configfile);
}

// The two files hold different texts, so one overwriting the other would show as well as a
// deletion.
TEST(batchmode, aUsersFileCalledTest981IsLeftAlone) {
  gamefolder folder;
  writetext(folder.game / "test981", "mine");
  writetext(folder.garage / "test981", "mine too");
  EXPECT_EQ(runboxyard(folder.game, {"cars"}).code, 0);
  EXPECT_EQ(readtext(folder.game / "test981"), "mine");
  EXPECT_EQ(readtext(folder.garage / "test981"), "mine too");
}

// The name becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores. The config may hold the marks that the test replaces with the real folder.
struct startupcase {
  std::string name;
  std::string config;
  lines output;
};

class startupfailure : public testing::TestWithParam<startupcase> {};

// Shared by the five cases in which both settings lead to the same folder or are empty; the
// program reports these alike.
const lines samefolders = {"", "Error: Vortag and garage directory are the same or undefined!",
                           "       Edit bxyd.cfg to set them correctly.", ""};

// A fatal start-up problem prints its lines without the banner, touches no
// car and ends with a nonzero exit code.
TEST_P(startupfailure, printsTheErrorAndEndsWithAFailureCode) {
  const startupcase& c = GetParam();
  gamefolder folder;
  // The link's target is relative to the folder it lies in, so "here" is the game folder under
  // another name. It is made for every case, though only "symlink" uses it.
  fs::create_directory_symlink(".", folder.game / "here");
  std::string config = c.config;  // @: the game folder's absolute path, @name: its name
  // The longer mark goes first, or replacing the bare @ would break it up. With a game folder
  // /tmp/x, "@/../@name" becomes "/tmp/x/../x", the same folder by a detour. Each search starts
  // again from the front, so the folder's path must not contain an @ itself.
  for (size_t at; (at = config.find("@name")) != std::string::npos;) config.replace(at, 5, folder.game.filename().string());
  for (size_t at; (at = config.find('@')) != std::string::npos;) config.replace(at, 1, folder.game.string());
  // Replaces the working settings that gamefolder wrote.
  writetext(folder.game / "bxyd.cfg", config);
  filemap before = together(folder.game, folder.garage);
  // A command that would move a car if the program went on after the error, which gives the
  // comparison of the folders below something to catch.
  runresult result = runboxyard(folder.game, {"park", "abcd"});
  // Any nonzero code will do here, unlike in the batch cases, which ask for exactly 1.
  EXPECT_NE(result.code, 0);
  EXPECT_EQ(result.lines, c.output);
  expectunchanged(before, folder.game, folder.garage);
}

// A missing game folder is an error, while a missing garage is normally created. "nothere/below"
// prevents that, as its parent does not exist either.
const startupcase startups[] = {
    {"identical", "vortag=.\ngarage=.\n", samefolders},
    {"trailingslash", "vortag=.\ngarage=./\n", samefolders},
    {"absolute", "root=.\ngarage=@/../@name\n", samefolders},
    {"symlink", "vortag=.\ngarage=here\n", samefolders},
    {"undefined", "vortag=\ngarage=\n", samefolders},
    {"nogame", "vortag=nothere\ngarage=garage\n",
     {"", "Error: Vortag directory not properly configured",
      "       Edit bxyd.cfg to select the right directory for it", ""}},
    {"nogarage", "garage=nothere/below\n",
     {"", "Error: The current garage directory is not accessible and could",
      "       not be created. Please edit bxyd.cfg to select a garage", "       directory that can be used", ""}},
};

// Names each test after its case, so a failure reads "symlink" rather than a number, and
// reordering the table renames nothing.
INSTANTIATE_TEST_SUITE_P(configs, startupfailure, testing::ValuesIn(startups),
                         [](const testing::TestParamInfo<startupcase>& info) { return info.param.name; });

}  // namespace
}  // namespace garagetest
