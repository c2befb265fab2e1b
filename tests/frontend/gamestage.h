// The front end's test stage: a headless machine in a game folder, fed by a
// script of input and writing the script's shots, on which the game runs
// whole or is started and then shown one screen at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "drivers/mcga/mcga.h"
#include "frontend/main.h"
#include "platform/cpu.h"
#include "tests/support/machinestage.h"

namespace frontendtest {

namespace fs = std::filesystem;

using testsupport::gamedir;

class GameStage : public testsupport::MachineStage {
 protected:
  GameStage() : MachineStage("frontend") {}

  // A copy of the sample game folder, for tests that write into it.
  fs::path ownfolder() {
    const fs::path folder = work / "game";
    fs::copy(gamedir(), folder, fs::copy_options::recursive);
    return folder;
  }

  // A machine in the folder with the script's input; the MCGA build draws.
  void boot(const std::string& script, const fs::path& folder = gamedir()) {
    bootmachine(script, folder);
    mcga::select();
  }

  // The whole game with these arguments: its exit code.
  int play(std::vector<std::string> arguments = {}) {
    std::vector<char*> argv = arguments_of(arguments);
    try {
      const int code = frontend::startup::main(static_cast<int>(argv.size()) - 1, argv.data());
      ended = true;
      return code;
    } catch (const pc::programexit& end) {
      ended = true;
      return end.code;
    }
  }
  // The game started up to its first title pass, for a screen of its own.
  void start() {
    std::vector<std::string> none;
    std::vector<char*> argv = arguments_of(none);
    frontend::startup::startgame(static_cast<int>(argv.size()) - 1, argv.data());
  }

 private:
  std::vector<char*> arguments_of(std::vector<std::string>& arguments) {
    arguments.insert(arguments.begin(), "vortag");
    storage = arguments;
    std::vector<char*> argv;
    for (std::string& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
  }
  std::vector<std::string> storage;
};

// Script lines that type a text key by key, as a person types.
inline std::string typed(const std::string& text) { return testsupport::typed(text, 10); }

}  // namespace frontendtest
