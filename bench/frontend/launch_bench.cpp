// The game's start-up: `vortag-mcga` on the headless backend, from exec to
// exit (the player quits at the first picture), in the sample game folder,
// against a plain C++ program started the same way. The two run in turn, one
// pair an iteration, so that a machine whose load changes moves both alike;
// each child's processor time is the kernel's own account of it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// One run of a program: wall and processor seconds, and how it ended.
struct launch {
  double wall = 0, cpu = 0;
  bool clean = false;
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

double monotonic() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs the program in the game folder with our environment and `extra`, its
// output thrown away.
launch runprogram(const char* path, const std::vector<std::string>& extra = {}) {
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
  launch result;
  pid_t pid = 0;
  int status = -1;
  rusage usage{};
  const double start = monotonic();
  if (posix_spawn(&pid, path, &actions, nullptr, argv, env.data()) == 0 && wait4(pid, &status, 0, &usage) == pid) {
    result.wall = monotonic() - start;
    result.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    result.clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  posix_spawn_file_actions_destroy(&actions);
  return result;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

double minimum(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// The runs of the game and of the plain program, pair by pair.
struct pairs {
  std::vector<double> gamewall, gamecpu, plainwall, plaincpu, wallratio, cpuratio;

  void add(const launch& game, const launch& plain) {
    gamewall.push_back(game.wall);
    gamecpu.push_back(game.cpu);
    plainwall.push_back(plain.wall);
    plaincpu.push_back(plain.cpu);
    wallratio.push_back(game.wall / plain.wall);
    if (plain.cpu > 0) cpuratio.push_back(game.cpu / plain.cpu);
  }

  // x_plain: the median of the pairs' ratios; _min: the best game run over
  // the best plain run. Times in milliseconds, medians.
  void report(benchmark::State& state) const {
    state.counters["x_plain"] = median(wallratio);
    state.counters["x_plain_cpu"] = median(cpuratio);
    state.counters["x_plain_min"] = minimum(gamewall) / minimum(plainwall);
    state.counters["x_plain_cpu_min"] = minimum(plaincpu) > 0 ? minimum(gamecpu) / minimum(plaincpu) : 0;
    state.counters["game_cpu_ms"] = median(gamecpu) * 1e3;
    state.counters["plain_ms"] = median(plainwall) * 1e3;
    state.counters["plain_cpu_ms"] = median(plaincpu) * 1e3;
  }
};

void GameStartUp(benchmark::State& state) {
  // Esc at the first picture, and yes to the question whether to quit.
  const std::filesystem::path script =
      std::filesystem::temp_directory_path() / ("vortag-launch-bench-" + std::to_string(::getpid()));
  std::ofstream(script) << "wait 20\nkey Esc\nwait 200\nkey y\n";
  const std::vector<std::string> headless = {"VORTAG_BACKEND=headless", "VORTAG_SCRIPT=" + script.string()};
  if (!runprogram(GAMEPROGRAM, headless).clean || !runprogram(PLAINPROGRAM).clean) {
    state.SkipWithError("a program did not end cleanly");
  } else {
    pairs runs;
    for (auto _ : state) {
      const launch plain = runprogram(PLAINPROGRAM);
      const launch game = runprogram(GAMEPROGRAM, headless);
      state.SetIterationTime(game.wall);
      runs.add(game, plain);
    }
    runs.report(state);
  }
  std::filesystem::remove(script);
}
BENCHMARK(GameStartUp)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
