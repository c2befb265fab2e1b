/*
 * Drives the file chooser and the save dialogs with scripts of keys, mouse moves and waits, then
 * checks the return value, the names and some pictures. Each helper that opens a dialog first
 * boots with the script and the test's own folder. The folder and name buffers live as long as the
 * test, so a later call starts with what an earlier one left in them.
 */
#include "engine/filechooser.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/dialogs.h"
#include "engine/texts.h"
#include "tests/engine/stage.h"

namespace enginetest {
namespace {

using namespace engine::filechooser;

class FileChooser : public Stage {
 protected:
  void SetUp() override { folder = ownfolder(); }
  // The content is a single letter, as the cases depend on names alone.
  void files(std::initializer_list<const char*> names) {
    for (const char* n : names) std::ofstream(folder / n) << "x";
  }
  // Gives 1 for a choice and 0 for a cancel. The name buffer is both the starting value and the
  // result.
  int pick(const std::string& script, const char* extension = ".trk") {
    boot(script, folder);
    return pickfile(place, name, extension, "Tracks");
  }
  // Where the chooser box puts a field: 0 title, 1 folder, 2 to 8 the rows,
  // 9 and 10 the arrows; as a script's mouse position a few pixels inside.
  std::string mouseat(size_t field) {
    boot("", folder);
    // Two numbers for each field, x then y, so the eleven fields 0 to 10 need 22.
    std::array<int16_t, 22> places{};
    engine::dialogs::showdialog(engine::dialogs::fields, true,
                                engine::texts::locatetext(engine::texts::mainresource(), "loa"), -1, -1, 4, places);
    engine::dialogs::restorebackground();
    // A script's x is twice the pixel column while its y is the plain row: a field at 50, 60 gives
    // "mouse 108 64".
    return "mouse " + std::to_string(2 * (places[2 * field] + 4)) + " " + std::to_string(places[2 * field + 1] + 4) +
           "\nwait 5\n";
  }
  int ask(const std::string& script) {
    boot(script, folder);
    return asksavename(place, name, "Replays");
  }
  fs::path folder;
  char place[folderbytes] = "";
  char name[namebytes] = "DEFAULT";
};

TEST_F(FileChooser, ALetterJumpsToTheFirstNameThatBeginsWithIt) {
  files({"alpine.trk", "bridges.trk", "tunnel.trk", "town.trk", "zigzag.trk", "notes.txt"});
  // TOWN sorts before TUNNEL, so it is the first T although it was created later.
  EXPECT_EQ(pick("wait 20\nkey t\nkey Enter\n"), 1);
  EXPECT_STREQ(name, "TOWN");
  // Counted from the first name, three steps down reach TUNNEL and one up TOWN. The list does not
  // open on the name chosen before.
  EXPECT_EQ(pick("wait 20\nkey Down\nkey Down\nkey Down\nkey Up\nkey Space\n"), 1);
  EXPECT_STREQ(name, "TOWN");
  std::strcpy(name, "KEPT");
  EXPECT_EQ(pick("wait 20\nkey z\nkey Esc\n"), 0);
  EXPECT_STREQ(name, "KEPT") << "a cancelled choice leaves the name";
}

TEST_F(FileChooser, AFolderOf150FilesListsTheFirst128Sorted) {
  // Created from the highest number down, so creation order cannot pass for sorted order.
  for (int i = 149; i >= 0; --i) {
    char n[16];
    std::snprintf(n, sizeof n, "t%03d.trk", i);
    std::ofstream(folder / n) << "x";
  }
  std::string script = "wait 20\nshot arrows\n";
  // The last of 128 names has index 127; 140 presses go past it, and the selection has to stop
  // there.
  for (int i = 0; i < 140; ++i) script += "key Down\nwait 1\n";
  script += "shot last\nkey Enter\n";
  EXPECT_EQ(pick(script), 1);
  EXPECT_STREQ(name, "T127");
  // The sums cover the picture, so a change in how the chooser is drawn needs new values here.
  EXPECT_EQ(shotsum("arrows"), 2824675470u);
  EXPECT_EQ(shotsum("last"), 2939231812u);
}

TEST_F(FileChooser, ClicksSelectARowThenChooseItAndTheArrowsScroll) {
  files({"alpine.trk", "bridges.trk", "coast.trk", "dunes.trk", "estuary.trk", "fjord.trk", "glen.trk", "heath.trk",
         "isle.trk"});
  // The third row, clicked twice.
  const std::string row = mouseat(4);
  // Rows start at field 2, so field 4 is the third name. The first click selects the row and the
  // second one chooses it.
  EXPECT_EQ(pick("wait 20\n" + row + "click left\nwait 10\nclick left\n"), 1);
  EXPECT_STREQ(name, "COAST");
  // Eight steps down and one up: the eighth name, sixth of the rows shown,
  // is clicked as the selection.
  std::string steps = "wait 20\n" + mouseat(10);
  // Eight steps from ALPINE reach ISLE on the bottom row, field 8. One step up selects HEATH in
  // field 7, where a single click is enough because it is selected already.
  for (int i = 0; i < 8; ++i) steps += "click left\nwait 5\n";
  steps += mouseat(9) + "click left\nwait 5\n" + mouseat(7) + "click left\n";
  EXPECT_EQ(pick(steps), 1);
  EXPECT_STREQ(name, "HEATH");
}

TEST_F(FileChooser, AnEditedFolderIsListedAndOneThatLeavesTheGameIsNot) {
  fs::create_directories(folder / "old");
  std::ofstream(folder / "old" / "relic.trk") << "x";
  files({"fresh.trk"});
  // Folder field: clicked, "old" typed; then the list of that folder.
  const std::string field = mouseat(1);
  // The first Enter takes the folder and the second chooses from its list. FRESH would come back
  // if the list were not read again.
  EXPECT_EQ(pick("wait 20\n" + field + "click left\nwait 10\n" + typed("old") + "key Enter\nwait 10\nkey Enter\n"), 1);
  EXPECT_STREQ(place, "old");
  EXPECT_STREQ(name, "RELIC");
  std::strcpy(place, "");
  // The refused folder does not end the dialog: the last Enter still accepts the name and gives 1.
  EXPECT_EQ(ask("wait 20\nkey Tab\nwait 5\n" + typed("..\\..") + "key Enter\nwait 5\nkey Enter\n"), 1);
  EXPECT_STREQ(place, "") << "the folder that climbs out is not taken";
}

TEST_F(FileChooser, ASaveNameTakesUnderscoresForBlanksAndRefusesBadNames) {
  EXPECT_EQ(ask("wait 20\n" + typed("my car") + "key Enter\n"), 1);
  EXPECT_STREQ(name, "my_car");
  // The semicolon is refused and the dialog stays open. The next typing replaces the refused text,
  // or the result would hold both.
  EXPECT_EQ(ask("wait 20\n" + typed("a;b") + "key Enter\nwait 5\n" + typed("good") + "key Enter\n"), 1);
  EXPECT_STREQ(name, "good");
  std::strcpy(name, "SAME");
  EXPECT_EQ(ask("wait 20\n" + typed("other") + "key Esc\n"), 0);
  EXPECT_STREQ(name, "SAME");
}

TEST_F(FileChooser, ASaveAsksBeforeReplacingAndSaysWhenItFailed) {
  files({"taken.rpl"});
  std::string written;
  // The path is cleared on every call, so an empty one afterwards means the writer was not called.
  // The second argument is what the writer reports; no file is created in either case.
  auto save = [&](const std::string& script, bool works) {
    boot(script, folder);
    written.clear();
    return savewithprompt(place, name, ".rpl", "Replays", [&](const char* path) {
      written = path;
      return works;
    });
  };
  // An existing name: first another name is asked for, then it is replaced.
  EXPECT_TRUE(save("wait 20\n" + typed("taken") + "key Enter\nwait 10\nkey a\nwait 10\nkey Enter\nwait 10\nkey r\n", true));
  EXPECT_EQ(written, "taken.rpl");
  EXPECT_TRUE(save("wait 20\n" + typed("newone") + "key Enter\n", true));
  EXPECT_EQ(written, "newone.rpl");
  EXPECT_FALSE(save("wait 20\n" + typed("taken") + "key Enter\nwait 10\nkey Esc\n", true));
  EXPECT_EQ(written, "") << "given up before anything was written";
  // A failed write says so, and the name is asked for again.
  EXPECT_FALSE(save("wait 20\n" + typed("broken") + "key Enter\nwait 20\nshot failed\nkey Enter\nwait 10\nkey Esc\n", false));
  EXPECT_EQ(written, "broken.rpl");
  // The picture taken at the failure must differ from the screen left after the dialogs, so
  // something was being shown.
  EXPECT_NE(shotsum("failed"), screensum());
}

}  // namespace
}  // namespace enginetest
