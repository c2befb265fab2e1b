// The configuration lines, the configuration folder of both builds (the
// per-user folder, or the PATH search of the DOS build).
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "editor/config.h"
#include "editor/dos/pathsearch.h"
#include "editor/paths.h"
#include "editor/startup.h"
#include "tests/editor/fixture.h"

namespace {

using namespace quarvel;
using editortest::EditorTest;

// Checks how configuration lines change the editor's state and where the configuration folder is
// looked for. The tests run tables of rows, each traced by its input, so one failing row does not
// hide the others. Cases that touch the editor take the fixture's scratch folder and reset state;
// the PATH search needs neither, because its test for a file is passed in as a function. The user
// folder case works on the process environment itself and therefore puts HOME back when its rows
// are done.
class Config : public EditorTest {};

TEST_F(Config, LinesSetTheFoldersSwitchesAndAtlas) {
  struct row {
    const char* line;
    std::string tracks, atlas;
    bool superposition, warnings;
  } rows[] = {
      {"tracks = D:\\RACES", "D:\\RACES\\", "qrvlgfx", false, true},
      {"TRACK=/home/me/tracks/", "/home/me/tracks/", "qrvlgfx", false, true},
      {"Superposition = YES", "x", "qrvlgfx", true, true},
      {"superpositions=on ; manual editing", "x", "qrvlgfx", true, true},
      {"superposition = 1", "x", "qrvlgfx", false, true},
      {"warnings = off", "x", "qrvlgfx", false, false},
      {"Warning = TRUE", "x", "qrvlgfx", false, true},
      {"gfx = art\\mine", "x", "art\\mine.tga", false, true},
      {"graphics = my.set\\atlas", "x", "my.set\\atlas", false, true},
      {"; tracks = C:\\", "x", "qrvlgfx", false, true},
      {"tracks", "x", "qrvlgfx", false, true},
      {"colour = red", "x", "qrvlgfx", false, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    reseteditor();
    // The marker shows which lines leave the folder alone: a row expecting "x" fails if its line
    // writes the folder at all.
    editor().tracksfolder = "x";
    config::applyline(r.line);
    EXPECT_EQ(editor().tracksfolder, r.tracks);
    EXPECT_EQ(editor().atlasname, r.atlas);
    EXPECT_EQ(editor().superposition, r.superposition);
    EXPECT_EQ(editor().warnings, r.warnings);
  }
}

TEST_F(Config, AFileIsReadLineByLineAndRefusedWhenItIsNoText) {
  // Three line forms in one file: "warn=x" ends in a bare line feed, "warnings=no" in carriage
  // return and line feed, and "gfx=a.b" in nothing. The unknown key on the first line must not
  // stop the reading of the other two.
  editortest::writebytes(folder / "qrvl.cfg", {'w', 'a', 'r', 'n', '=', 'x', '\n', 'w', 'a', 'r', 'n', 'i', 'n',
                                                'g', 's', '=', 'n', 'o', '\r', '\n', 'g', 'f', 'x', '=', 'a', '.', 'b'});
  editor().configfolder = folder.string() + "/";
  EXPECT_EQ(config::readconfig(), "");
  EXPECT_FALSE(editor().warnings);
  EXPECT_EQ(editor().atlasname, "a.b");
  // A zero byte marks the file as no text, so a message comes back although the line begins with a
  // known key.
  editortest::writebytes(folder / "qrvl.cfg", {'g', 'f', 'x', '=', 0, 1, 2});
  EXPECT_NE(config::readconfig(), "");
  std::filesystem::remove(folder / "qrvl.cfg");
  EXPECT_NE(config::readconfig(), "");
}

// The first folder in path order wins, even when a later one holds the file too. An empty entry
// between two semicolons still counts, as the root, but a path of blanks alone has no entries and
// finds nothing.
TEST(PathSearch, FindsTheFirstFolderHoldingTheFile) {
  struct row {
    const char* what;
    const char* path;
    std::set<std::string> holding;
    std::optional<std::string> expected;
  } rows[] = {
      {"second of three, blank after ';' and a backslash", "C:\\ONE;  C:\\TWO\\;C:\\THREE",
       {"C:\\TWO\\qrvl.cfg", "C:\\THREE\\qrvl.cfg"}, "C:\\TWO\\"},
      {"an empty entry is the root", "C:\\ONE;;C:\\TWO", {"\\qrvl.cfg"}, "\\"},
      {"blanks at the end go", "C:\\ONE;C:\\LAST   ", {"C:\\LAST\\qrvl.cfg"}, "C:\\LAST\\"},
      {"blanks inside an entry stay", "C:\\MY DIR ;C:\\X", {"C:\\MY DIR \\qrvl.cfg"}, "C:\\MY DIR \\"},
      {"nowhere", "C:\\ONE;C:\\TWO", {}, std::nullopt},
      {"empty path", "   ", {"\\qrvl.cfg"}, std::nullopt},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // Names are compared character by character, so a candidate must be spelled exactly as folder,
    // one backslash and file name. A doubled backslash after "C:\TWO\" would find nothing.
    auto exists = [&](const std::string& p) { return r.holding.count(p) > 0; };
    EXPECT_EQ(dos::searchpath(r.path, exists), r.expected);
  }
}

TEST_F(Config, TheUserFolderIsAppDataOrTheXdgFolder) {
  struct row {
    const char* appdata;
    const char* xdg;
    const char* home;
    std::string expected;
  } rows[] = {
      {"C:\\Users\\me\\AppData", "/x", "/h", "C:\\Users\\me\\AppData\\quarvel\\"},
      {nullptr, "/xdg", "/h", "/xdg/quarvel/"},
      {nullptr, nullptr, "/home/me", "/home/me/.config/quarvel/"},
  };
  // A null value removes the variable instead of setting it to an empty string, so the rows can
  // test the fall from APPDATA to XDG_CONFIG_HOME and then to HOME.
  auto set = [](const char* name, const char* value) { value ? ::setenv(name, value, 1) : ::unsetenv(name); };
  std::string home = paths::environment("HOME");
  for (const row& r : rows) {
    set("APPDATA", r.appdata), set("XDG_CONFIG_HOME", r.xdg), set("HOME", r.home);
    EXPECT_EQ(startup::userfolder(), r.expected);
  }
  set("APPDATA", nullptr), set("XDG_CONFIG_HOME", nullptr), set("HOME", home.c_str());
}

}  // namespace
