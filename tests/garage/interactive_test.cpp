// The interactive console in a real terminal: tmux, 80 by 30.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <thread>

#include "tests/garage/carfiles.h"

namespace garagetest {
namespace {

std::string shell(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  ::pclose(pipe);
  return output;
}

class tmuxsession {
 public:
  // The tool runs under a shell that afterwards tells whether the terminal
  // settings came back and what the exit code was. A watchdog ends it all
  // should the test itself die before it closes the session.
  explicit tmuxsession(const fs::path& folder) : socket((folder / "tmux.socket").string()) {
    writetext(folder / "run.sh", std::string("(sleep 120; kill 0) &\ntrap : INT\nsettings=$(stty -g)\n'") + BOXYARD +
                                     "'\ncode=$?\n[ \"$settings\" = \"$(stty -g)\" ] && echo restored\n"
                                     "echo exit=$code\nsleep 60\n");
    run("-f /dev/null new-session -d -s t -x 80 -y 30 -c '" + folder.string() + "' 'sh run.sh'");
  }
  ~tmuxsession() { run("kill-server"); }
  std::string run(const std::string& arguments) { return shell("tmux -S '" + socket + "' " + arguments + " 2>&1"); }
  void keys(const std::string& keys) {
    run("send-keys -t t " + keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
  }
  std::string screen(bool colours = false) { return run(std::string("capture-pane -p -t t") + (colours ? " -e" : "")); }
  std::string show(const std::string& format) { return run("display -p -t t '" + format + "'"); }
  // Waits for the screen to satisfy the test, up to five seconds.
  bool waitfor(const std::function<bool(const std::string&)>& test) {
    for (int i = 0; i < 100; ++i) {
      if (test(screen())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Waits for the field of the last prompt to read as given.
  bool waitforprompt(const std::string& field);
  bool waitforline(const std::string& line) {
    return waitfor([&](const std::string& s) { return s.find("\n" + line + "\n") != std::string::npos; });
  }

 private:
  std::string socket;
};

// The foreground colour (SGR code) in which text first appears on a screen
// captured with its escape sequences.
int colourof(const std::string& screen, const std::string& text) {
  size_t end = screen.find(text);
  int colour = -1;
  for (size_t at = 0; (at = screen.find("\x1b[", at)) < end; ++at) {
    size_t stop = screen.find('m', at);
    std::string codes = screen.substr(at + 2, stop - at - 2);
    for (size_t p = 0; p <= codes.size();) {
      size_t semi = std::min(codes.find(';', p), codes.size());
      int code = std::atoi(codes.substr(p, semi - p).c_str());
      if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) colour = code;
      if (code == 0 && semi > p) colour = -1;
      p = semi + 1;
    }
  }
  return colour;
}

// The line holding the field of the last prompt, blanks at its end removed.
std::string lastprompt(const std::string& screen) {
  size_t at = screen.rfind("@>");
  if (at == std::string::npos) return "";
  std::string line = screen.substr(at, screen.find('\n', at) - at);
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

bool tmuxsession::waitforprompt(const std::string& field) {
  return waitfor([&](const std::string& s) { return lastprompt(s) == "@>" + field; });
}

TEST(interactive, promptEditingHistoryAndExit) {
  if (shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  tempfolder root;
  fs::create_directory(root.path / "garage");
  makecar(root.path, "abcd", "Alpha Bravo");
  tmuxsession tmux(root.path);
  ASSERT_TRUE(tmux.waitfor([](const std::string& s) { return s.rfind("Boxyard 1.0\n\n@>", 0) == 0; })) << tmux.screen();
  EXPECT_EQ(tmux.show("#{pane_title}"), "Boxyard 1.0\n");
  EXPECT_EQ(colourof(tmux.screen(true), "@>"), 92) << "a light green prompt";

  // Backspace, Home, Delete and insertion.
  tmux.keys("lockedX BSpace Home Delete l");
  EXPECT_TRUE(tmux.waitforprompt("locked")) << tmux.screen();
  tmux.keys("Enter");
  EXPECT_TRUE(tmux.waitforline("Locked cars: coun")) << tmux.screen();
  EXPECT_EQ(colourof(tmux.screen(true), "locked"), 97) << "the typed line in white";
  EXPECT_EQ(colourof(tmux.screen(true), "Locked cars: coun"), 37) << "the output in light grey";
  // Left, Delete in the middle, End.
  tmux.keys("dirZs Left Left Left Right Delete End Enter");
  EXPECT_TRUE(tmux.waitforline("Vortag directory: .")) << tmux.screen();
  // The line takes 70 characters.
  tmux.keys(std::string(75, 'w'));
  EXPECT_TRUE(tmux.waitforprompt(std::string(70, 'w'))) << tmux.screen();
  tmux.keys("Escape");
  ASSERT_TRUE(tmux.waitforprompt(""));
  // The other forms terminals send for Home, End and the arrows.
  tmux.keys("ab");
  for (const char* sequence : {"1b 5b 48 58", "1b 5b 46 59", "1b 4f 48 31", "1b 5b 38 7e 32", "1b 5b 37 7e 33",
                               "1b 5b 34 7e 1b 4f 44 34", "1b 4f 43 35"}) {
    tmux.keys(std::string("-H ") + sequence);
  }
  EXPECT_TRUE(tmux.waitforprompt("31XabY425")) << tmux.screen();
  // Esc empties the line.
  tmux.keys("Escape");
  EXPECT_TRUE(tmux.waitforprompt("")) << tmux.screen();
  tmux.keys("cars Enter");
  EXPECT_TRUE(tmux.waitforline("1 cars ready for Vortag")) << tmux.screen();

  // History, newest first; Down back to the start gives an empty line.
  tmux.keys("Up Up");
  EXPECT_TRUE(tmux.waitforprompt("dirs")) << tmux.screen();
  tmux.keys("Up Up");
  EXPECT_TRUE(tmux.waitforprompt("")) << tmux.screen();  // older entries are still empty
  tmux.keys("Down Down");
  EXPECT_TRUE(tmux.waitforprompt("dirs")) << tmux.screen();
  tmux.keys("Down Down Down");
  EXPECT_TRUE(tmux.waitforprompt("")) << tmux.screen();
  tmux.keys("Up Enter");
  EXPECT_TRUE(tmux.waitfor([](const std::string& s) {
    size_t count = 0;
    for (size_t at = 0; (at = s.find("\n1 cars ready for Vortag", at)) != std::string::npos; ++at) ++count;
    return count == 2;
  })) << tmux.screen();

  tmux.keys("exit Enter");
  EXPECT_TRUE(tmux.waitforline("exit=0")) << tmux.screen();
  EXPECT_TRUE(tmux.waitforline("restored")) << tmux.screen();
}

TEST(interactive, ctrlCEndsTheToolAndPutsTheTerminalBack) {
  if (shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  tempfolder root;
  tmuxsession tmux(root.path);
  ASSERT_TRUE(tmux.waitfor([](const std::string& s) { return s.find("@>") != std::string::npos; })) << tmux.screen();
  tmux.keys("car C-c");
  EXPECT_TRUE(tmux.waitforline("exit=130")) << tmux.screen();
  EXPECT_TRUE(tmux.waitforline("restored")) << tmux.screen();
}

// In interactive mode the banner comes first; the start-up error follows it.
TEST(interactive, aStartUpErrorFollowsTheBannerAndFails) {
  if (shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  tempfolder root;
  writetext(root.path / "bxyd.cfg", "garage=.\n");
  tmuxsession tmux(root.path);
  EXPECT_TRUE(tmux.waitforline("exit=1")) << tmux.screen();
  EXPECT_EQ(tmux.screen().rfind("Boxyard 1.0\n\n\nError: Vortag and garage directory are the same or undefined!\n"
                                "       Edit bxyd.cfg to set them correctly.\n", 0), 0u) << tmux.screen();
  EXPECT_TRUE(tmux.waitforline("restored")) << tmux.screen();
}

}  // namespace
}  // namespace garagetest
