// The main loop's pointer arithmetic and keys, the dialog toolkit's buttons
// and name field, and the file list's order and folder moves.
#include <gtest/gtest.h>

#include "editor/dialogs.h"
#include "editor/filebrowser.h"
#include "editor/mainloop.h"
#include "editor/paths.h"
#include "editor/toolkit.h"
#include "editor/trackfile.h"
#include "tests/editor/fixture.h"

namespace {

using namespace quarvel;
using editortest::EditorTest;

// Plays scripted mouse and key input into the main loop, the dialogs, the toolkit and the file
// list, and checks the state, map or pixels that result. Each script goes to a new headless layer,
// whose clock the polling loops read to know when to stop. The pointer positions in the scripts
// are tied to the screen layout, so moving a button or a list row means changing the scripts as
// well. Cases that run several scripts set the editor or map state again before each one.
class Dialogs : public EditorTest {};

// The expected values fit integer division that cuts toward zero: column (x - 160) / 16 + 1, row y
// / 16 + 1, vx (x - 152) / 16 and vy (y + 8) / 16. For x 248 and y 100 that gives column 6, row 7
// and vertex 6, 6. The half cell of 8 pixels makes the vertex the nearest grid corner, and the
// cutting makes x 129 column 0 but x 128 column -1.
TEST_F(Dialogs, PointerCellsAndVertices) {
  struct row {
    int x, y;
    mainloop::pointer expected;
  } rows[] = {
      {150, 50, {1, 4, 0, 3}},     // the panel's right strip is still column 1
      {160, 0, {1, 1, 0, 0}},      {175, 15, {1, 1, 1, 1}},
      {248, 100, {6, 7, 6, 6}},    {636, 479, {30, 30, 30, 30}},
      {129, 300, {0, 19, -1, 19}}, {128, 300, {-1, 19, -1, 19}},
      {40, 440, {-6, 28, -7, 28}}, {1, 470, {-8, 30, -9, 29}},
  };
  for (const row& r : rows) {
    mainloop::pointer p = mainloop::locate(r.x, r.y);
    // Comparing the four numbers as vectors makes a failure print all of them at once.
    EXPECT_EQ((std::vector<int>{p.column, p.row, p.vx, p.vy}),
              (std::vector<int>{r.expected.column, r.expected.row, r.expected.vx, r.expected.vy}))
        << r.x << ", " << r.y;
  }
}

// Page 0 and tile 1 in a row mean that the script changed neither. Pages count from 0, so F5 gives
// 4, and Shift+F1 reaches page 10 just as F11 does.
TEST_F(Dialogs, KeysAndClicksOfTheMainLoop) {
  struct row {
    const char* script;
    uint8_t page, tile;
    bool superposition, warnings, hexview;
  } rows[] = {
      {"key F5\n", 4, 1, false, true, false},
      {"press Shift\nkey F5\n", 0, 1, false, true, false},
      {"press Shift\nkey F1\n", 10, 1, false, true, false},
      {"key F11\n", 10, 1, false, true, false},
      {"key F12\n", 11, 1, false, true, false},
      {"key t\n", 10, 1, false, true, false},
      {"key x\n", 0, 255, false, true, false},
      {"key Z\n", 0, 253, false, true, false},
      {"key Ctrl+E\nkey Ctrl+D\nkey Ctrl+X\n", 0, 1, true, false, true},
      {"mouse 40 440\nclick left\n", 0, 1, false, true, false},
      {"mouse 120 450\nclick left\n", 11, 1, false, true, false},
      {"mouse 100 440\nclick left\n", 4, 1, false, true, false},
      {"mouse 80 350\nclick left\n", 0, 11, false, true, false},  // palette row 1, column 2 of page 1
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.script);
    // The new layer must come before the loop below, which runs until 0.2 s on the layer's clock
    // and would end at once on a clock already past that.
    layer(r.script);
    reseteditor();
    editor().autoselectdone = true;
    while (gfx::seconds() < 0.2) mainloop::pass();
    EXPECT_EQ(editor().page, r.page);
    EXPECT_EQ(editor().selectedtile, r.tile);
    EXPECT_EQ(editor().superposition, r.superposition);
    EXPECT_EQ(editor().warnings, r.warnings);
    EXPECT_EQ(editor().hexview, r.hexview);
  }
}

TEST_F(Dialogs, ASweepPaintsEveryCellAndAutoSelectRunsOnceAfter) {
  // The button stays down while the pointer crosses x 200, 216 and 232, which are columns 3, 4 and
  // 5; y 100 is row 7. The waits let the loop see each position before the next one replaces it.
  layer("mouse 200 100\nmousedown left\nwait 5\nmouse 216 100\nwait 5\nmouse 232 100\nwait 5\nmouseup left\n");
  reseteditor();
  editor().selectedtile = 4;
  editor().autoselectdone = true;
  while (gfx::seconds() < 0.3) mainloop::pass();
  for (int column : {3, 4, 5}) EXPECT_EQ(tile(column, 7), 4) << column;
  EXPECT_TRUE(editor().autoselectdone);
  EXPECT_TRUE(editor().modified);
}

TEST_F(Dialogs, ButtonsAreAsWideAsTheirLabelAndLightUnderThePointer) {
  // The waits divide the script among the five step() calls below: over the first button, over the
  // second, beside both, the right button pressed over the first, and last the left button pressed
  // there.
  layer("wait 2\nmouse 110 110\nwait 5\nmouse 210 110\nwait 5\nmouse 500 500\nwait 5\nmousedown right\nmouse 110 110\n"
        "wait 5\nmouseup right\nmousedown left\n");
  toolkit::clearbuttons();
  toolkit::addbutton(100, 100, "12345678", 1);  // to x 180
  toolkit::addbutton(200, 100, "B", 2);
  // Samples one pixel 4 to the right of and 4 below the button's corner at y 100, which has the
  // line colour only while the button is lit.
  auto lit = [](int x) { return gfx::pixel(x + 4, 104) == toolkit::linecolour; };
  // Polls for 0.05 s and keeps the largest id seen, so that a click reported by one poll is not
  // lost when a later poll returns 0.
  auto step = [&] {
    double until = gfx::seconds() + 0.05;
    uint16_t id = 0;
    while (gfx::seconds() < until) id = std::max(id, toolkit::pollbuttons());
    return id;
  };
  EXPECT_EQ(step(), 0);
  EXPECT_TRUE(lit(100));
  EXPECT_EQ(step(), 0);
  EXPECT_FALSE(lit(100));
  EXPECT_TRUE(lit(200));
  EXPECT_EQ(step(), 0);
  EXPECT_FALSE(lit(200));
  EXPECT_EQ(step(), 0);  // the right button never clicks
  EXPECT_EQ(step(), 1);
  EXPECT_EQ(gfx::pixel(180, 131), toolkit::linecolour);  // x2 = x + 8 x 8 + 16, y2 = y + 31
}

TEST_F(Dialogs, TheNameFieldTakesFileNameCharactersUpToItsLength) {
  // The blank, the dash and the colon are refused, which leaves "abc". Backspace makes it "ab",
  // five Lefts stop at the start, Right moves behind the "a", and Z is inserted there.
  layer("type ab -:c\nkey Backspace\nkey Left\nkey Left\nkey Left\nkey Left\nkey Left\nkey Right\ntype Z\n");
  toolkit::field() = toolkit::namefield{};
  toolkit::field().reset = true;
  toolkit::field().maximum = 4;
  std::string text;
  for (int i = 0; i < 200; ++i) toolkit::edittextfield(text);
  EXPECT_EQ(text, "aZb");
  std::string full = "abcd";
  // The field keeps its maximum of 4 from above, so a text already 4 long must refuse the next
  // letter.
  layer("type e\n");
  for (int i = 0; i < 50; ++i) toolkit::edittextfield(full);
  EXPECT_EQ(full, "abcd");
}

TEST_F(Dialogs, TheCursorBlinksEveryFifthOfASecond) {
  toolkit::field() = toolkit::namefield{};
  toolkit::field().reset = true;
  std::string text;
  int changes = 0;
  bool shown = true;
  // Changes fall a little after 0.2, 0.4, 0.6, 0.8 and 1.0 s. The extra 0.05 s leaves room for
  // that delay, and the loop still ends well before a sixth change.
  while (gfx::seconds() < 1.05) {
    toolkit::edittextfield(text);
    // The count starts from a visible cursor; a field that began hidden would add a change on the
    // first call.
    if (toolkit::field().cursorvisible != shown) ++changes, shown = !shown;
  }
  EXPECT_EQ(changes, 5);  // a little more than 0.2 s apart
}

TEST_F(Dialogs, TheFileListPutsFoldersThenDrivesThenFiles) {
  // Mixed case in names and extensions shows that neither the filter nor the order heeds it:
  // "B.TRK" passes the filter "trk" and sorts between "a.rpl" and "Zed.trk".
  for (const char* name : {"B.TRK", "a.rpl", "c.txt", "Zed.trk"}) editortest::writebytes(folder / name, {});
  std::filesystem::create_directory(folder / "old");
  std::filesystem::create_directory(folder / ".hidden");
  filebrowser::buildfilelist("trk;rpl", 200, 104, 599, 415);
  std::vector<std::string> drives;
  // Which drives exist depends on the machine, so the expected list asks the same function as the
  // editor does. The asterisk marks folders and drives apart from files.
  for (char letter = 'C'; letter <= 'Z'; ++letter)
    if (!paths::drivefolder(letter).empty()) drives.push_back(std::string("*") + letter + ":");
  std::vector<std::string> expected = {"*..", "*old"};
  expected.insert(expected.end(), drives.begin(), drives.end());
  expected.insert(expected.end(), {"a.rpl", "B.TRK", "Zed.trk"});
  EXPECT_EQ(filebrowser::filelist(), expected);
}

TEST_F(Dialogs, AFolderOfMoreThanTheListHoldsShowsItsFirstNames) {
  for (int i = 0; i < 600; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "T%04d.trk", i);
    editortest::writebytes(folder / name, {});
  }
  filebrowser::buildfilelist("trk", 200, 104, 599, 415);
  const std::vector<std::string>& list = filebrowser::filelist();
  ASSERT_EQ(list.size(), filebrowser::maxentries);
  // The parent folder and the drives take the first places, so the files start at an index that
  // differs between machines.
  size_t first = static_cast<size_t>(std::find(list.begin(), list.end(), "T0000.trk") - list.begin());
  for (size_t i = first; i < list.size(); ++i) {
    char name[16];
    // A directory is read in no fixed order, so the names must be sorted before the list is cut to
    // its limit; cutting first would leave gaps in this sequence.
    std::snprintf(name, sizeof name, "T%04zu.trk", i - first);
    ASSERT_EQ(list[i], name);
  }
}

TEST_F(Dialogs, TheListScrollsNoFurtherThanItsEnd) {
  for (int i = 0; i < 30; ++i) editortest::writebytes(folder / ("t" + std::to_string(100 + i) + ".trk"), {});
  std::string script;
  // Forty notches are more than the list needs to reach its end, so the stop comes from the limit
  // and not from the script running out.
  for (int i = 0; i < 40; ++i) script += "wheel -1\nwait 1\n";
  layer(script);
  filebrowser::buildfilelist("trk", 200, 104, 599, 415);
  size_t count = filebrowser::filelist().size();
  while (gfx::seconds() < 0.5) filebrowser::pollfilelist();
  // The box shows 17 rows, so the last full view starts 17 before the end: with 32 entries the
  // first one shown is number 15, counting from 0.
  EXPECT_EQ(filebrowser::firstshown(), count - 17);
}

TEST_F(Dialogs, TheLoadDialogEndsOnlyByItsOwnButtons) {
  trackmap::map().background = 2;
  ASSERT_EQ(trackfile::writetrack(path("ring.trk")), "");
  // The file's row in the list, below the parent folder and the drives.
  filebrowser::buildfilelist("trk", 200, 104, 599, 415);
  const std::vector<std::string>& list = filebrowser::filelist();
  int entry = static_cast<int>(std::find(list.begin(), list.end(), "ring.trk") - list.begin());
  // Rows are 16 pixels high and y 120 falls in the first, so entry 2 is clicked at y 152.
  std::string pickfile = "mouse 300 " + std::to_string(120 + 16 * entry) + "\nclick left\nwait 10\n";
  // Load at x 512 to 592, Cancel at 416 to 496, both at y 424; the list's
  // down button at x 575, y 383.
  const std::string load = "wait 10\nmouse 550 440\nclick left\n";
  struct row {
    const char* what;
    std::string script;
    bool loaded;
  } rows[] = {
      {"a typed name", "type ring\n" + load, true},
      {"a name from the list", pickfile + load, true},
      {"the list scrolled first", "mouse 587 398\nclick left\nwait 10\ntype ring\n" + load, true},
      {"Enter and Esc do nothing", "type ring\nkey Enter\nkey Esc\n" + load, true},
      {"cancelled", "type ring\nwait 10\nmouse 450 440\nclick left\n", false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // A script that reaches neither Load nor Cancel would not end the dialog, so each row finishes
    // with a click on one of them.
    layer("wait 2\n" + r.script);
    trackmap::newmap();
    editor().trackname.clear();
    dialogs::loaddialog();
    // The saved track has background 2 and newmap() sets 4, so this value tells a loaded track
    // from an untouched map.
    EXPECT_EQ(trackmap::map().background, r.loaded ? 2 : 4);
    EXPECT_EQ(editor().trackname, r.loaded ? "ring.trk" : "");
  }
}

TEST_F(Dialogs, TheBackgroundChooserTakesALeftClickOnARowOnly) {
  // Rows of 32 pixels every 40 from y 140, between x 320 and 479.
  struct row {
    // Row n covers y 140 + 40n to 171 + 40n. So y 230 lies in the third row, 220 to 251, which is
    // background 2, while y 175 lies in the gap between 171 and 180.
    const char* what;
    const char* script;
    uint8_t background;
  } rows[] = {
      {"the third row", "mouse 400 230\nclick left\n", 2},
      {"between two rows, then the first", "mouse 400 175\nclick left\nwait 10\nmouse 330 141\nclick left\n", 0},
      {"beside the rows, then a right click", "mouse 300 230\nclick left\nwait 10\nclick right\n", 7},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    layer(std::string("wait 2\n") + r.script);
    // Background 7 belongs to none of the clicked rows, so finding it afterwards means that
    // nothing was chosen.
    trackmap::map().background = 7;
    dialogs::choosebackground();
    EXPECT_EQ(trackmap::map().background, r.background);
  }
}

TEST_F(Dialogs, AKeyNeverConfirms) {
  // The confirming button at x 288, the other at 432, both at y 270.
  struct row {
    const char* what;
    // One table serves both dialogs through a function pointer, since they place their buttons
    // alike.
    void (*dialog)();
    const char* script;
    bool modified;
    bool ended, cleared;
  } rows[] = {
      {"quit, unchanged", dialogs::quiteditor, "", false, true, false},
      {"quit after a change, a key", dialogs::quiteditor, "key q\n", true, false, false},
      {"quit after a change, Stay", dialogs::quiteditor, "mouse 460 285\nclick left\n", true, false, false},
      {"quit after a change, Quit", dialogs::quiteditor, "mouse 320 285\nclick left\n", true, true, false},
      {"new, Enter", dialogs::newtrack, "key Enter\n", true, false, false},
      {"new, OK", dialogs::newtrack, "mouse 320 285\nclick left\n", true, false, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    layer(std::string("wait 2\n") + r.script);
    trackmap::newmap();
    // A tile on the otherwise new map shows whether the dialog cleared it.
    tile(5, 5) = 4;
    editor().modified = r.modified;
    bool ended = false;
    try {
      r.dialog();
    } catch (const gfx::programend& end) {
      // Quitting leaves the dialog as an exception with code 0. Any other code is no answer from
      // the user and counts as not ended.
      ended = end.code == 0;
    }
    EXPECT_EQ(ended, r.ended);
    EXPECT_EQ(tile(5, 5), r.cleared ? 0 : 4);
    // After a quit the flag no longer matters. Otherwise it must stay set unless the map was
    // cleared, or unsaved changes could later be dropped without a question.
    if (!r.ended) {
      EXPECT_EQ(editor().modified, r.modified && !r.cleared);
    }
  }
}

// A break at a blank drops the blank: "The graphics file broken.tga is damaged: a size beyond" is
// exactly 54 characters, and "the file" follows. The path has 73 characters and no blank, so it
// starts a line of its own, is cut after 54, and its last 19 share a line with the reason.
TEST_F(Dialogs, ALongMessageIsBrokenIntoLinesThatFitTheErrorBox) {
  // The box holds 54 characters a line.
  std::string path = "/home/someone/a/rather/deep/folder/of/tracks/that/goes/on/and/on/ring.trk";
  struct row {
    const char* what;
    std::string message;
    std::vector<std::string> lines;
  } rows[] = {
      {"short", "File not found or wrong name", {"File not found or wrong name"}},
      {"broken at a blank", "The graphics file broken.tga is damaged: a size beyond the file",
       {"The graphics file broken.tga is damaged: a size beyond", "the file"}},
      {"a long path cut where it must be", "Could not save " + path + ": No space left on device",
       {"Could not save", path.substr(0, 54), path.substr(54) + ": No space left on device"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(toolkit::messagelines(r.message), r.lines);
  }
}

TEST_F(Dialogs, FolderMoves) {
  struct row {
    std::string from, entry, expected;
  } rows[] = {
      {"C:\\RACES\\", "old", "C:\\RACES\\old\\"},
      {"C:\\RACES\\OLD\\", "..", "C:\\RACES\\"},
      {"/home/me/tracks/", "..", "/home/me/"},
      {"C:\\RACES\\", "*d:", "D:\\"},
      {"tracks\\", "..", paths::currentfolder()},
  };
  for (const row& r : rows) {
    editor().tracksfolder = r.from;
    // The list's asterisk is removed first, as changefolder() takes the bare name.
    filebrowser::changefolder(r.entry[0] == '*' ? r.entry.substr(1) : r.entry);
    EXPECT_EQ(editor().tracksfolder, r.expected) << r.from << " " << r.entry;
  }
}

}  // namespace
