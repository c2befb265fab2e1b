// The game's start-up: `vortag-mcga` on the headless backend, from exec to
// exit (it ends after its first title pass), in the sample game folder, against
// a plain C++ program started the same way ("x_plain", both in wall time).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "bench/support/baseline.h"

extern char** environ;

namespace {

// Runs the program with its output thrown away; its exit status.
int runprogram(const char* path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(path), nullptr};
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, path, &actions, nullptr, argv, environ) == 0) waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return status;
}

void GameStartUp(benchmark::State& state) {
  if (chdir(VORTAG_GAMEDIR) != 0 || setenv("VORTAG_BACKEND", "headless", 1) != 0) {
    state.SkipWithError("no game folder");
    return;
  }
  if (runprogram(GAMEPROGRAM) != 0) {
    state.SkipWithError("the game did not end cleanly");
    return;
  }
  benchsupport::against plain("x_plain", [] { runprogram(PLAINPROGRAM); }, CLOCK_MONOTONIC, 0.02);
  for (auto _ : state) runprogram(GAMEPROGRAM);
  plain.report(state);
}
BENCHMARK(GameStartUp)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
