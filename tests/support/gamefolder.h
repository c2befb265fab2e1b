// A fresh machine whose DOS folder is a new temporary folder, with the
// memory manager set up: files written here are what the engine reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/memory.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "tests/support/fatalerror.h"

namespace filestest {

using bytes = std::vector<uint8_t>;

// What the program writes to standard output through DOS while it runs.
class stdoutcapture {
 public:
  stdoutcapture() : dos(pc::getvector(0x21)) {
    text().clear();
    previous() = dos;
    pc::setvector(0x21, service);
  }
  ~stdoutcapture() { pc::setvector(0x21, dos); }
  static std::string& text() {
    static std::string captured;
    return captured;
  }

 private:
  static pc::farptr& previous() {
    static pc::farptr vector;
    return vector;
  }
  static void service(pc::regs& r) {
    if (r.ah == 0x40 && r.bx == 1) {
      const auto b = pc::bytes(pc::farptr(r.ds, r.dx), r.cx);
      text().append(b.begin(), b.end());
    }
    pc::callhandler(previous(), r);
  }
  pc::farptr dos;
};

// The message of code that must end in a fatal error (exit code 3), exactly
// as printed: fatalerror prints it twice, before and after the exit list.
#define EXPECT_FATALTEXT(code, message)                             \
  do {                                                              \
    filestest::stdoutcapture capture;                               \
    EXPECT_EQ(coretest::runfatal([&] { code; }), 3);                \
    const std::string expected = std::string(message);              \
    EXPECT_EQ(filestest::stdoutcapture::text(), expected + expected); \
  } while (0)

class GameFolder : public ::testing::Test {
 protected:
  GameFolder() : folder(makefolder()) {
    pc::machineoptions options;
    options.gamedir = folder;
    options.mirrortext = false;
    machine = std::make_unique<pc::scopedmachine>(options);
    engine::memory::initmemory();
  }
  ~GameFolder() override {
    machine.reset();
    std::filesystem::remove_all(folder);
  }

  void put(const std::string& name, const bytes& data) const {
    std::filesystem::create_directories((folder / name).parent_path());
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }
  void put(const std::string& name, const std::string& text) const { put(name, bytes(text.begin(), text.end())); }
  bytes get(const std::string& name) const {
    std::ifstream in(folder / name, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(folder / name); }
  static bytes pattern(size_t n) {
    bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return b;
  }

  std::filesystem::path folder;
  std::unique_ptr<pc::scopedmachine> machine;

 private:
  static std::filesystem::path makefolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vortag-files-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
  }
};

}  // namespace filestest
