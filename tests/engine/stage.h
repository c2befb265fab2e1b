// The toolkit's test stage: a headless machine in a game folder, fed by a
// script of input, with the dialog scene started on it (the game's start-up,
// a sample screen). Screens are checked by a checksum of their pixels, taken
// either now or from the PNG files that the script's "shot" lines write.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "drivers/mcga/driver.h"
#include "engine/exitlist.h"
#include "platform/machine.h"
#include "platform/video.h"
#include "tests/support/shots.h"
#include "tools/dialogscene.h"

namespace enginetest {

namespace fs = std::filesystem;

using testsupport::fnv;

inline fs::path gamedir() { return std::getenv("VORTAG_GAMEDIR"); }

// Script lines that type the text key by key: the game's keyboard keeps one
// key, so every character must be read before the next comes. Lower case
// and unshifted characters only.
inline std::string typed(const std::string& text) {
  std::string lines;
  for (char c : text) lines += c == ' ' ? std::string("key Space\n") : std::string("key ") + c + "\n";
  return lines;
}

class Stage : public ::testing::Test {
 protected:
  Stage() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    work = fs::temp_directory_path() /
           ("vortag-toolkit-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
            std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "shots");
  }
  ~Stage() override {
    finish();
    driver::current = nullptr;
    fs::remove_all(work);
  }

  // Boots the machine in `folder` with the script's lines and starts the
  // scene; `backdrop` draws the sample screen.
  void boot(const std::string& script, const fs::path& folder = gamedir(), bool backdrop = true) {
    std::ofstream(work / "script.txt") << script;
    pc::machineoptions o;
    o.gamedir = folder;
    o.script = (work / "script.txt").string();
    o.shots = work / "shots";
    o.mirrortext = false;
    finish();
    machine = std::make_unique<pc::scopedmachine>(o);
    dialogscene::start();
    if (backdrop) dialogscene::drawbackdrop();
  }

  // A game folder of our own: the files start-up needs, and more to add.
  fs::path ownfolder() {
    const fs::path folder = work / "game";
    fs::create_directories(folder);
    for (const char* f : {"main.pre", "zrmain.PVS", "fontdef.fnt", "pc15.drv"}) fs::copy_file(gamedir() / f, folder / f);
    return folder;
  }

  static uint32_t screensum() { return testsupport::screensum(); }

  // The pixels of a shot the script took.
  uint32_t shotsum(const std::string& name) const {
    const uint32_t sum = testsupport::shotsum(work / "shots" / (name + ".png"));
    if (sum == 0) ADD_FAILURE() << "no shot " << name;
    return sum;
  }

  // The program on the machine ends as the game ends: its exit list puts
  // back what it installed.
  void finish() {
    if (machine) engine::exitlist::runexitlist();
    machine.reset();
  }

  fs::path work;
  std::unique_ptr<pc::scopedmachine> machine;
};

}  // namespace enginetest
