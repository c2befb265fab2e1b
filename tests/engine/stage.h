// The toolkit's test stage: a headless machine in a game folder, fed by a
// script of input, with the dialog scene started on it (the game's start-up,
// a sample screen). Screens are checked by a checksum of their pixels, taken
// either now or from the PNG files that the script's "shot" lines write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/machine.h"
#include "tests/support/machinestage.h"
#include "tools/dialogscene.h"

namespace enginetest {

namespace fs = std::filesystem;

using testsupport::fnv;
using testsupport::gamedir;
using testsupport::typed;

class Stage : public testsupport::MachineStage {
 protected:
  Stage() : MachineStage("toolkit") {}

  // Boots the machine in `folder` with the script's lines and starts the
  // scene; `backdrop` draws the sample screen.
  void boot(const std::string& script, const fs::path& folder = gamedir(), bool backdrop = true) {
    bootmachine(script, folder);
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
};

}  // namespace enginetest
