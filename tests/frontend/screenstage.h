// The stage of the front end's screen tests: a headless machine in a copy
// of the sample game folder, fed by a script of input, started as the game
// starts (the machine layer, the main resource and fonts, the trakdata block
// with the DEFAULT track, the 3D pipeline), on which one screen is run.
// Screens are checked by the checksums of the shots the script takes and by
// the files they leave in the folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drivers/mcga/driver.h"
#include "frontend/fonts.h"
#include "frontend/gamesetup.h"
#include "frontend/main.h"
#include "frontend/trakdata.h"
#include "race/pipeline.h"
#include "race/tables.h"
#include "race/trackpath.h"
#include "tests/support/machinestage.h"
#include "tools/dialogscene.h"

namespace screentest {

namespace fs = std::filesystem;
using testsupport::fnv;
using testsupport::gamedir;

// Script lines that type the text key by key, each read before the next.
inline std::string typed(const std::string& text) { return testsupport::typed(text, 5); }

// A key pressed n times, a little apart.
inline std::string keys(const std::string& key, int n) {
  std::string lines;
  for (int i = 0; i < n; ++i) lines += "key " + key + "\nwait 5\n";
  return lines;
}

class ScreenStage : public testsupport::MachineStage {
 protected:
  ScreenStage() : MachineStage("screens") { fs::copy(gamedir(), work / "game"); }

  // Boots the machine with the script and starts the game's layers on it.
  void boot(const std::string& script, const char* track = "DEFAULT") {
    bootmachine(script, work / "game");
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
};

}  // namespace screentest
