// The two programs run as a user runs them, headless from a script: start,
// place pieces, save, start anew, load, rewrite a replay's track, quit. The
// screens along the way are checked by checksum (each was looked at when
// its checksum was taken).
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>

#include "tests/editor/fixture.h"

namespace {

using editortest::bytes;
using editortest::EditorTest;

class Program : public EditorTest {
 protected:
  // Copies the editor's data from the sample game folder.
  void install(const std::filesystem::path& where, bool withconfig = true) {
    std::filesystem::create_directories(where);
    for (const char* name : {"xlation.dat", "qrvlgfx.tga", "qrvl.cfg"})
      if (withconfig || std::string(name) != "qrvl.cfg")
        std::filesystem::copy_file(testsupport::gamedir() / name, where / name,
                                   std::filesystem::copy_options::overwrite_existing);
  }
  // Runs a program in the test's folder; its exit code.
  int run(const char* program, const std::string& script, const std::string& environment = "") {
    editortest::writebytes(folder / "script.txt", bytes(script.begin(), script.end()));
    std::string command = "cd '" + folder.string() + "' && env -u APPDATA HOME='" + folder.string() +
                          "/home' XDG_CONFIG_HOME= VORTAG_BACKEND=headless VORTAG_SCRIPT=script.txt VORTAG_SHOTS=. " +
                          environment + " '" + program + "' 2>stderr.txt";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string stderrtext() {
    bytes b = editortest::readbytes(folder / "stderr.txt");
    return std::string(b.begin(), b.end());
  }
  // FNV-1a over the shot's pixels; with `withoutlist` the file list's rows
  // count as black, as they hold the drives of the machine the test runs on.
  uint32_t checksum(const std::string& shot, bool withoutlist = false) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::string file = (folder / (shot + ".png")).string();
    if (!png_image_begin_read_from_file(&image, file.c_str())) return 0;
    image.format = PNG_FORMAT_RGB;
    bytes pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return 0;
    if (withoutlist)
      for (size_t y = 108; y <= 411; ++y)
        std::fill_n(pixels.begin() + static_cast<long>(3 * (y * image.width + 204)), 3 * (567 - 204 + 1), 0);
    uint32_t hash = 2166136261u;
    for (uint8_t b : pixels) hash = (hash ^ b) * 16777619u;
    return hash;
  }
};

constexpr const char* continueabout = "wait 20\nmouse 400 415\nclick left\nwait 10\n";

TEST_F(Program, WithoutAConfigurationItEndsQuietly) {
  install(folder, false);
  EXPECT_EQ(run(QUARVEL, ""), 1);
  EXPECT_EQ(stderrtext(), "");
  EXPECT_EQ(run(QUARVEL_DOS, ""), 1);
}

TEST_F(Program, ItFindsItsConfigurationInTheUserFolderOrAlongThePath) {
  install(folder, false);
  install(folder / "home" / ".config" / "quarvel");
  EXPECT_EQ(run(QUARVEL, std::string(continueabout) + "key Esc\n"), 0);
  // The DOS build does not look there, but along the PATH.
  EXPECT_EQ(run(QUARVEL_DOS, std::string(continueabout) + "key Esc\n"), 1);
  std::string path = "PATH=\"$PATH;" + folder.string() + "/nothing; " + folder.string() + "/home/.config/quarvel/ \"";
  EXPECT_EQ(run(QUARVEL_DOS, std::string(continueabout) + "key Esc\n", path), 0);
}

TEST_F(Program, ADamagedDataFileIsShownAndEndsTheStart) {
  install(folder);
  editortest::writebytes(folder / "xlation.dat", bytes(100, 0));
  EXPECT_EQ(run(QUARVEL, "wait 20\nshot damaged\nkey Enter\n"), 1);
  EXPECT_NE(stderrtext().find("xlation.dat is not a tile catalogue"), std::string::npos);
  EXPECT_NE(checksum("damaged"), 0u);
}

TEST_F(Program, AWholeSession) {
  install(folder);
  std::filesystem::copy_file(testsupport::gamedir() / "default.rpl", folder / "demo.rpl");
  bytes replay = editortest::readbytes(folder / "demo.rpl");
  std::string script = std::string("wait 20\nshot about\n") + continueabout +
      // Start line, a road after it (chosen by itself), a wide corner from page 1.
      "mouse 200 40\nclick left\nwait 10\nmouse 200 56\nclick left\nwait 10\n"
      "mouse 40 328\nclick left\nwait 10\nmouse 208 80\nclick left\nwait 10\n"
      "key F12\nwait 5\nmouse 400 300\nclick left\nwait 10\nclick left\nwait 10\nkey F11\nwait 5\nmouse 300 300\nwait 10\n"
      "shot placed\n"
      // Save it as "mine".
      "mouse 80 110\nclick left\nwait 20\ntype mine\nwait 20\nshot savedialog\nmouse 550 440\nclick left\nwait 20\n"
      // A new map, then "mine" loaded back.
      "mouse 48 110\nclick left\nwait 20\nmouse 320 285\nclick left\nwait 20\n"
      "mouse 112 110\nclick left\nwait 20\ntype mine\nwait 10\nmouse 550 440\nclick left\nwait 20\n"
      "mouse 300 300\nwait 10\nshot loaded\n"
      // Its track written into the replay.
      "mouse 80 110\nclick left\nwait 20\n" + std::string(8 * 2, ' ') + "\n";
  std::string keys;
  for (int i = 0; i < 8; ++i) keys += "key Right\n";
  for (int i = 0; i < 8; ++i) keys += "key Backspace\n";
  script.replace(script.size() - 17, 17, keys + "type demo.rpl\nwait 20\nmouse 550 440\nclick left\nwait 20\n"
                                                "shot overwrite\nmouse 320 285\nclick left\nwait 20\nkey Esc\n");
  ASSERT_EQ(run(QUARVEL, script), 0) << stderrtext();

  bytes mine = editortest::readbytes(folder / "mine.trk");
  ASSERT_EQ(mine.size(), 1802u);
  auto tileat = [&](const bytes& track, int column, int row) { return track[(30 - row) * 30 + column - 1]; };
  EXPECT_EQ(tileat(mine, 3, 3), 1);
  EXPECT_EQ(tileat(mine, 3, 4), 4);
  EXPECT_EQ(tileat(mine, 3, 5), 10);
  EXPECT_EQ(tileat(mine, 4, 6), 253);
  bytes rewritten = editortest::readbytes(folder / "demo.rpl");
  ASSERT_EQ(rewritten.size(), replay.size());
  EXPECT_TRUE(std::equal(replay.begin(), replay.begin() + 26, rewritten.begin()));
  EXPECT_TRUE(std::equal(mine.begin(), mine.end(), rewritten.begin() + 26));
  EXPECT_TRUE(std::equal(replay.begin() + 26 + 1802, replay.end(), rewritten.begin() + 26 + 1802));

  struct {
    const char* shot;
    uint32_t sum;
  } shots[] = {{"about", 0xd507a5ca}, {"placed", 0x9428dc4a}, {"loaded", 0x9428dc4a}, {"overwrite", 0xf4ac8993}};
  for (const auto& s : shots) EXPECT_EQ(checksum(s.shot), s.sum) << s.shot;
  EXPECT_EQ(checksum("savedialog", true), 0x9413dc4bu);
}

}  // namespace
