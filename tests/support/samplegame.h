// Where tests find the sample game folder the build generates (ctest names
// it in VORTAG_GAMEDIR) and where they leave pictures to be looked at (the
// folder VORTAG_GOLDEN_DIR names, when it is set).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/machine.h"
#include "platform/video.h"

namespace testsupport {

// What keeps a test from the sample game folder, or "" when nothing does.
inline std::string nosamplegame() {
  const std::string how = "set it to the build tree's game folder (build/game), or run the tests through ctest";
  const char* dir = std::getenv("VORTAG_GAMEDIR");
  if (!dir || !*dir) return "VORTAG_GAMEDIR is not set: " + how;
  if (!std::filesystem::is_directory(dir))
    return "VORTAG_GAMEDIR names no folder (" + std::string(dir) + "): build the gamefolder target, or " + how;
  return "";
}

// The sample game folder. Without it the test fails saying what to set:
// GoogleTest reports the exception's message, and the test goes no further
// on a folder that is not there.
inline std::filesystem::path gamedir() {
  if (const std::string why = nosamplegame(); !why.empty()) throw std::runtime_error(why);
  return std::getenv("VORTAG_GAMEDIR");
}

// A headless machine whose DOS folder is the sample game folder, with the
// program's text kept off the terminal.
inline pc::machineoptions samplegameoptions() {
  pc::machineoptions options;
  options.gamedir = gamedir();
  options.mirrortext = false;
  return options;
}

// In a GoogleTest test of the sample data itself, which has nothing to
// check without it: skips the test, saying what to set.
#define SKIP_WITHOUT_SAMPLEGAME()                                                             \
  if (const std::string nosamplegame_ = testsupport::nosamplegame(); !nosamplegame_.empty()) \
  GTEST_SKIP() << nosamplegame_

// The folder where tests leave pictures to be looked at; empty when
// VORTAG_GOLDEN_DIR is not set.
inline std::filesystem::path goldendir() {
  const char* dir = std::getenv("VORTAG_GOLDEN_DIR");
  if (!dir || !*dir) return {};
  std::filesystem::create_directories(dir);
  return dir;
}

// Leaves the screen there as `name`, when the folder is set.
inline void keepscreen(const std::string& name) {
  if (const std::filesystem::path dir = goldendir(); !dir.empty()) pc::savescreenshot(dir / name);
}

}  // namespace testsupport
