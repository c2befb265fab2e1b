// The game's start-up: `vortag-mcga` on the headless backend, from exec to
// exit (the player quits at the first picture), in the sample game folder,
// against a plain C++ program started the same way ("x_plain", both in wall
// time).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/baseline.h"

extern char** environ;

namespace {

// Runs the program in the game folder with our environment and `extra`, its
// output thrown away; its exit status.
int runprogram(const char* path, const std::vector<std::string>& extra = {}) {
  std::vector<char*> env;  // the first of two equal names counts
  for (const std::string& e : extra) env.push_back(const_cast<char*>(e.c_str()));
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, VORTAG_GAMEDIR);
  char* argv[] = {const_cast<char*>(path), nullptr};
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, path, &actions, nullptr, argv, env.data()) == 0) waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return status;
}

void GameStartUp(benchmark::State& state) {
  // Esc at the first picture, and yes to the question whether to quit.
  const std::filesystem::path script =
      std::filesystem::temp_directory_path() / ("vortag-launch-bench-" + std::to_string(::getpid()));
  std::ofstream(script) << "wait 20\nkey Esc\nwait 200\nkey y\n";
  const std::vector<std::string> headless = {"VORTAG_BACKEND=headless", "VORTAG_SCRIPT=" + script.string()};
  if (runprogram(GAMEPROGRAM, headless) != 0) {
    state.SkipWithError("the game did not end cleanly");
  } else {
    benchsupport::against plain("x_plain", [] { runprogram(PLAINPROGRAM); }, CLOCK_MONOTONIC, 0.02);
    for (auto _ : state) runprogram(GAMEPROGRAM, headless);
    plain.report(state);
  }
  std::filesystem::remove(script);
}
BENCHMARK(GameStartUp)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
