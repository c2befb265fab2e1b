// The stage of the front end's screen tests: a headless machine in a copy
// of the sample game folder, fed by a script of input, started as the game
// starts (the machine layer, the main resource and fonts, the trakdata block
// with the DEFAULT track, the 3D pipeline), on which one screen is run.
// Screens are checked by the checksums of the shots the script takes and by
// the files they leave in the folder.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drivers/mcga/driver.h"
#include "engine/exitlist.h"
#include "frontend/fonts.h"
#include "frontend/gamesetup.h"
#include "frontend/main.h"
#include "frontend/trakdata.h"
#include "platform/machine.h"
#include "race/pipeline.h"
#include "race/tables.h"
#include "race/trackpath.h"
#include "tests/support/checksum.h"
#include "tools/dialogscene.h"

namespace screentest {

namespace fs = std::filesystem;
using testsupport::fnv;

inline fs::path gamedir() { return std::getenv("VORTAG_GAMEDIR"); }

// Script lines that type the text key by key, each read before the next.
inline std::string typed(const std::string& text) {
  std::string lines;
  for (char c : text) lines += c == ' ' ? std::string("key Space\n") : std::string("key ") + c + "\nwait 5\n";
  return lines;
}

// A key pressed n times, a little apart.
inline std::string keys(const std::string& key, int n) {
  std::string lines;
  for (int i = 0; i < n; ++i) lines += "key " + key + "\nwait 5\n";
  return lines;
}

class ScreenStage : public ::testing::Test {
 protected:
  ScreenStage() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    work = fs::temp_directory_path() / ("vortag-screens-" + std::string(info->test_suite_name()) + "-" +
                                        info->name() + "-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "shots");
    fs::copy(gamedir(), work / "game");
  }
  ~ScreenStage() override {
    finish();
    // Every shot is kept to be looked at when VORTAG_GOLDEN_DIR names a folder.
    if (const char* keep = std::getenv("VORTAG_GOLDEN_DIR"); keep && fs::exists(work / "shots"))
      for (const auto& shot : fs::directory_iterator(work / "shots"))
        fs::copy_file(shot.path(), fs::path(keep) / shot.path().filename(), fs::copy_options::overwrite_existing);
    driver::current = nullptr;
    fs::remove_all(work);
  }

  // Boots the machine with the script and starts the game's layers on it.
  void boot(const std::string& script, const char* track = "DEFAULT") {
    std::ofstream(work / "script.txt") << script;
    pc::machineoptions o;
    o.gamedir = work / "game";
    o.script = (work / "script.txt").string();
    o.shots = work / "shots";
    o.mirrortext = false;
    finish();
    machine = std::make_unique<pc::scopedmachine>(o);
    dialogscene::start();
    frontend::fonts::smallfont();
    frontend::startup::buildgridtables();
    race::pipeline::initrender();
    const driver::colourtables& c = driver::current->colours;
    race::pipeline::setmaterials(c.materialcolour, c.materialsecond, c.materialkind, c.materialpattern);
    race::tables::reservetrakdata();
    frontend::gamesetup::gamesetup& setup = frontend::gamesetup::currentsetup();
    frontend::gamesetup::setdefaultsetup();
    setup.tickrate = 20;
    std::snprintf(setup.trackname, sizeof setup.trackname, "%s", track);
    readtrack(track);
  }

  static void readtrack(const char* name) {
    frontend::gamesetup::readtrack((std::string(name) + ".trk").c_str(), trackblock(), true);
    race::trackpath::buildtrackpath();
  }

  static pc::farptr trackblock() { return race::tables::table(offsetof(frontend::trakdata::layout, tiles)); }
  static frontend::gamesetup::trackblock track() {
    frontend::gamesetup::trackblock t;
    pc::read(trackblock(), &t, sizeof t);
    return t;
  }

  // The pixels of a shot the script took (0 when it is missing).
  uint32_t shotsum(const std::string& name) const {
    const fs::path file = work / "shots" / (name + ".png");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
      ADD_FAILURE() << "no shot " << name;
      return 0;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return 0;
    return fnv(pixels.data(), pixels.size());
  }

  // A file of the game folder, its name matched as DOS matches it, without
  // regard to case.
  fs::path found(const std::string& name) const {
    auto lower = [](std::string s) {
      for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return s;
    };
    for (const auto& entry : fs::directory_iterator(work / "game"))
      if (lower(entry.path().filename().string()) == lower(name)) return entry.path();
    return {};
  }
  std::vector<uint8_t> file(const std::string& name) const {
    std::ifstream in(found(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string& name) const { return !found(name).empty(); }

  void finish() {
    if (machine) engine::exitlist::runexitlist();
    machine.reset();
  }

  fs::path work;
  std::unique_ptr<pc::scopedmachine> machine;
};

}  // namespace screentest
