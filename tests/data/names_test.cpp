// The game reads its folder through DOS: every file the generator writes has
// a name DOS can hold, and a source that would give a longer one is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/dos.h"
#include "tests/support/samplegame.h"

namespace {

namespace fs = std::filesystem;

// The table sits on the limits. DAREDEVL has eight characters before the dot and passes, DAREDEVIL
// has nine and fails, and city.trak fails on its four-letter extension. README shows that an
// extension may be left out, while ".res" shows that the part before the dot may not.
TEST(DosNames, TheirLengthsAndCharacters) {
  struct testcase {
    const char* name;
    bool dos;
  };
  const testcase cases[] = {
      {"CITY.trk", true},      {"carcoun.res", true}, {"DAREDEVL.trk", true}, {"README", true},
      {"a-b_c~1.$$$", true},   {"DAREDEVIL.trk", false}, {"city.trak", false}, {"a.b.c", false},
      {"my car.res", false},   {"a+b.res", false},     {".res", false},         {"", false},
      {"dir/file.res", false},
  };
  for (const testcase& c : cases) EXPECT_EQ(pc::isdosname(c.name), c.dos) << c.name;
}

TEST(GeneratedFolder, EveryFileHasADosName) {
  SKIP_WITHOUT_SAMPLEGAME();
  int files = 0;
  for (const auto& entry : fs::directory_iterator(testsupport::gamedir())) {
    std::string name = entry.path().filename().string();
    if (name == ".stamp") continue;  // the build's, not the generator's
    EXPECT_TRUE(pc::isdosname(name)) << name;
    ++files;
  }
  // An empty folder would pass the loop without one check, so the count needs a floor.
  EXPECT_GT(files, 20);
}

TEST(Generator, RefusesASourceWhoseFileDosCouldNotName) {
  // The process id keeps runs at the same time apart; the folder is cleared first in case an
  // earlier run with the same id left one behind.
  fs::path work = fs::temp_directory_path() / ("vortag-names-" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  fs::copy(fs::path(VORTAG_SOURCE_DIR) / "data" / "src", work / "src", fs::copy_options::recursive);
  // This is the one change to the copied sources: ten letters where eight fit.
  fs::rename(work / "src" / "track" / "city.txt", work / "src" / "track" / "citylights.txt");
  std::string command = std::string(VORTAG_DATAGEN) + " " + (work / "src").string() + " " +
                        (work / "game").string() + " 2>" + (work / "errors").string();
  int status = std::system(command.c_str());
  EXPECT_NE(status, 0);
  std::FILE* errors = std::fopen((work / "errors").c_str(), "r");
  ASSERT_NE(errors, nullptr);
  char line[256] = {};
  EXPECT_NE(std::fgets(line, sizeof line, errors), nullptr);
  std::fclose(errors);
  // A nonzero status could also come from a generator that never started, so the message must name
  // the refused file.
  EXPECT_NE(std::string(line).find("CITYLIGHTS.trk"), std::string::npos) << line;
  EXPECT_FALSE(fs::exists(work / "game" / "CITYLIGHTS.trk"));
  fs::remove_all(work);
}

}  // namespace
