// A fresh machine for every test, with a folder of its own as the DOS
// current directory and no text mirrored to the test's output.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/cpu.h"
#include "platform/machine.h"

class machinetest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "vortagXXXXXX").string();
    folder = mkdtemp(pattern.data());
    pc::machineoptions options;
    options.gamedir = folder;
    options.mirrortext = false;
    boot(options);
  }
  void TearDown() override {
    booted.reset();
    std::filesystem::remove_all(folder);
  }
  void boot(pc::machineoptions options) {
    booted.reset();
    options.gamedir = folder;
    options.mirrortext = false;
    booted.emplace(options);
  }
  void makefile(const std::string& name, const std::string& contents = "") {
    std::ofstream(folder / name, std::ios::binary) << contents;
  }
  // A string placed in emulated memory, for calls that take DS:DX names.
  pc::farptr place(const std::string& text, pc::farptr where = pc::farptr(0x2000, 0)) {
    pc::write(where, text.c_str(), static_cast<uint32_t>(text.size() + 1));
    return where;
  }

  std::filesystem::path folder;
  std::optional<pc::scopedmachine> booted;
};

// BIOS function 00h: the video mode.
inline void setvideomode(uint8_t mode) {
  pc::regs r;
  r.ah = 0;
  r.al = mode;
  pc::intr(0x10, r);
}

// BIOS function 0Eh: the characters as teletype output in the colour.
inline void teletype(const std::string& text, uint8_t colour) {
  for (char c : text) {
    pc::regs r;
    r.ah = 0x0E;
    r.al = static_cast<uint8_t>(c);
    r.bl = colour;
    pc::intr(0x10, r);
  }
}
