// The front end's test stage: a headless machine in a game folder, fed by a
// script of input and writing the script's shots, on which the game runs
// whole or is started and then shown one screen at a time.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "drivers/mcga/mcga.h"
#include "engine/exitlist.h"
#include "frontend/main.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "tests/support/shots.h"

namespace frontendtest {

namespace fs = std::filesystem;

inline fs::path gamedir() { return std::getenv("VORTAG_GAMEDIR"); }

class GameStage : public ::testing::Test {
 protected:
  GameStage() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
      if (c == '/') c = '-';
    work = fs::temp_directory_path() / ("vortag-frontend-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "shots");
  }
  // KEEP=1 leaves the folder with the shots, to look at them.
  ~GameStage() override {
    finish();
    driver::current = nullptr;
    if (std::getenv("KEEP")) std::fprintf(stderr, "kept %s\n", work.c_str());
    else fs::remove_all(work);
  }

  // A copy of the sample game folder, for tests that write into it.
  fs::path ownfolder() {
    const fs::path folder = work / "game";
    fs::copy(gamedir(), folder, fs::copy_options::recursive);
    return folder;
  }

  // A machine in the folder with the script's input; the MCGA build draws.
  void boot(const std::string& script, const fs::path& folder = gamedir()) {
    std::ofstream(work / "script.txt") << script;
    pc::machineoptions o;
    o.gamedir = folder;
    o.script = (work / "script.txt").string();
    o.shots = work / "shots";
    o.mirrortext = false;
    finish();
    machine = std::make_unique<pc::scopedmachine>(o);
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

  uint32_t shotsum(const std::string& name) const { return testsupport::shotsum(work / "shots" / (name + ".png")); }

  // A program that did not end puts back what it installed.
  void finish() {
    if (machine && !ended) engine::exitlist::runexitlist();
    machine.reset();
    ended = false;
  }

  fs::path work;
  std::unique_ptr<pc::scopedmachine> machine;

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
  bool ended = false;
};

// Script lines that type a text key by key, as a person types.
inline std::string typed(const std::string& text) {
  std::string lines;
  for (char c : text) lines += c == ' ' ? std::string("key Space\nwait 10\n") : std::string("key ") + c + "\nwait 10\n";
  return lines;
}

}  // namespace frontendtest
