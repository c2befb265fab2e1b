/*
 * Checks how file paths are put together, how the base name is taken out of one, and which typed
 * folders and names are accepted. Each test runs a table of inputs through pure string functions,
 * so no files are needed.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/filechooser.h"
#include "engine/files.h"

namespace {

using engine::files::basename;
using engine::files::makepath;

// No backslash is added after a missing or empty folder, after a drive colon, or after a backslash
// already there.
TEST(Paths, MakepathPutsABackslashOnlyAfterAFolderName) {
  const struct {
    const char* folder;
    const char* name;
    const char* extension;
    const char* path;
  } cases[] = {
      {nullptr, "DEFAULT", ".trk", "DEFAULT.trk"},
      {"", "*", ".rpl", "*.rpl"},
      {"TRACKS", "CITY", ".trk", "TRACKS\\CITY.trk"},
      {"TRACKS\\", "CITY", ".trk", "TRACKS\\CITY.trk"},
      {"A:", "CITY", ".trk", "A:CITY.trk"},
      {"A:\\GAME", "X", "", "A:\\GAME\\X"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(makepath(c.folder, c.name, c.extension), c.path) << (c.folder ? c.folder : "none");
}

// The directory is cut off first, so the dot in DIR.X does not shorten NAME.
TEST(Paths, BasenameIsThePartAfterTheDirectoryUpToTheDot) {
  const struct {
    const char* path;
    const char* base;
  } cases[] = {
      {"CITY.TRK", "CITY"},       {"TRACKS\\CITY.TRK", "CITY"}, {"A:CITY.TRK", "CITY"},
      {"A:\\X\\Y\\LONGNAME.RPL", "LONGNAME"}, {"NOEXT", "NOEXT"},  {"DIR.X\\NAME", "NAME"},
      {"TRACKS\\", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(basename(c.path), c.base) << c.path;
}

// A folder may be empty, contain dots or end in one backslash; a name may do none of these. Both
// refuse parent folders, drives, wildcards and a part of nine letters.
TEST(Paths, TypedFoldersAndNamesStayInsideTheGame) {
  using engine::filechooser::validfolder;
  using engine::filechooser::validname;
  const struct {
    const char* text;
    bool folder, name;
  } cases[] = {
      {"", true, false},
      {"TRACKS", true, true},
      {"TRACKS\\", true, false},
      {"MY_TRKS\\OLD", true, false},
      {"DATA.V2", true, false},
      {"..", false, false},
      {"TRACKS\\..\\..", false, false},
      {"\\TRACKS", false, false},
      {"C:", false, false},
      {"C:\\DOS", false, false},
      {"TRACKS/OLD", false, false},
      {"TRACKS\\\\OLD", false, false},
      {"NINELETTR", false, false},
      {"A.B.C", false, false},
      {"ROAD*", false, false},
      {"DEFAULT", true, true},
      {"R-2_(B)", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validfolder(c.text), c.folder) << c.text;
    EXPECT_EQ(validname(c.text), c.name) << c.text;
  }
}

}  // namespace
