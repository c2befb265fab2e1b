// A test's own headless machine: a work folder named after the test, a
// script of input, a folder for the script's shots, and the program's exit
// list run when the test leaves the machine. KEEP=1 leaves the work folder
// to look at the shots.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "drivers/mcga/driver.h"
#include "engine/exitlist.h"
#include "platform/machine.h"
#include "tests/support/samplegame.h"
#include "tests/support/shots.h"

namespace testsupport {

// Script lines that type the text key by key, `pause` ticks apart: the
// game's keyboard keeps one key, so each must be read before the next comes.
// Lower case and unshifted characters only.
inline std::string typed(const std::string& text, int pause = 0) {
  const std::string gap = pause ? "wait " + std::to_string(pause) + "\n" : "";
  std::string lines;
  for (char c : text) lines += (c == ' ' ? std::string("key Space\n") : std::string("key ") + c + "\n") + gap;
  return lines;
}

class MachineStage : public ::testing::Test {
 protected:
  explicit MachineStage(const std::string& kind) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
      if (c == '/') c = '-';
    work = std::filesystem::temp_directory_path() / ("vortag-" + kind + "-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work / "shots");
  }
  ~MachineStage() override {
    finish();
    driver::current = nullptr;
    if (std::getenv("KEEP")) std::fprintf(stderr, "kept %s\n", work.c_str());
    else std::filesystem::remove_all(work);
  }

  // A fresh machine in `folder`, fed by the script's lines. A script cut
  // short (a full disk) fails the test here, not later as keys that never
  // came.
  void bootmachine(const std::string& script, const std::filesystem::path& folder) {
    std::ofstream out(work / "script.txt");
    out << script;
    out.close();
    if (!out) throw std::runtime_error("cannot write the script " + (work / "script.txt").string());
    pc::machineoptions o;
    o.gamedir = folder;
    o.script = (work / "script.txt").string();
    o.shots = work / "shots";
    o.mirrortext = false;
    finish();
    machine = std::make_unique<pc::scopedmachine>(o);
  }

  // The pixels of a shot the script took.
  uint32_t shotsum(const std::string& name) const {
    const uint32_t sum = testsupport::shotsum(work / "shots" / (name + ".png"));
    if (sum == 0) ADD_FAILURE() << "no shot " << name;
    return sum;
  }

  // A program that did not end puts back what it installed.
  void finish() {
    if (machine && !ended) engine::exitlist::runexitlist();
    machine.reset();
    ended = false;
  }

  std::filesystem::path work;
  std::unique_ptr<pc::scopedmachine> machine;
  bool ended = false;  // the program ran its exit list itself
};

}  // namespace testsupport
