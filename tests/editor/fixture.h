// What the editor tests share: a fresh editor on the headless layer with the
// sample catalogue and atlas, a scratch folder, and file helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/atlas.h"
#include "editor/catalogue.h"
#include "editor/gfx/backend.h"
#include "editor/gfx/input.h"
#include "editor/gfx/screen.h"
#include "editor/state.h"
#include "editor/trackmap.h"
#include "tests/support/samplegame.h"

namespace editortest {

using bytes = std::vector<uint8_t>;

// Gives each editor test a scratch folder of its own, a headless screen, an empty map and the
// sample catalogue and atlas. The constructor prepares all of this before the test body runs, and
// a test calls layer() again whenever it needs a new script. The editor and the map are shared by
// the whole process, so the constructor resets them for each test.
inline bytes readbytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return bytes(std::istreambuf_iterator<char>(in), {});
}

inline void writebytes(const std::filesystem::path& path, const bytes& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

class EditorTest : public ::testing::Test {
 protected:
  // The folder must exist before layer(), which hands it to the backend, and the reset comes
  // before the tracks folder is set so that it cannot undo it.
  EditorTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quarvel-test-XXXXXX").string();
    // mkdtemp() replaces the six X in place, so the pattern holds the real folder name afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder = pattern;
    layer("");
    quarvel::reseteditor();
    quarvel::trackmap::newmap();
    quarvel::editor().tracksfolder = folder.string() + "/";
    EXPECT_EQ(quarvel::catalogue::parsecatalogue(readbytes(testsupport::gamedir() / "xlation.dat")), "");
    EXPECT_EQ(quarvel::atlas::loadatlas((testsupport::gamedir() / "qrvlgfx.tga").string()), "");
  }
  ~EditorTest() override { std::filesystem::remove_all(folder); }

  // A fresh headless layer running the script.
  void layer(const std::string& script) {
    quarvel::gfx::usebackend(quarvel::gfx::headlessbackend(script, folder.string()));
    quarvel::gfx::openscreen();
  }

  std::string path(const std::string& name) const { return (folder / name).string(); }

  // Returns a reference, so tests can write cells directly; the column is the first index.
  static uint8_t& tile(int column, int row) { return quarvel::trackmap::map().tiles[column][row]; }
  static uint8_t& terrain(int column, int row) { return quarvel::trackmap::map().terrain[column][row]; }

  std::filesystem::path folder;
};

}  // namespace editortest
