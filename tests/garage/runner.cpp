/*
 * Runs the binary in a forked child whose output and error streams share one pipe, so their lines
 * arrive in the order written. The parent reads the pipe to its end, collects the exit status and
 * splits the text into lines. Two small helpers build and take apart such lines for comparison.
 */
#include "tests/garage/runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

namespace garagetest {

namespace {
constexpr uid_t nobody = 65534;
}

runresult runboxyard(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                     bool unprivileged) {
  int pipeends[2];
  if (::pipe(pipeends) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeends[1], STDOUT_FILENO);
    ::dup2(pipeends[1], STDERR_FILENO);
    ::close(pipeends[0]);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    // The group must change first, since a process that has given up root may no longer change it.
    if (unprivileged && ::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(BOXYARD)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(BOXYARD, argv.data());
    ::_exit(127);
  }
  ::close(pipeends[1]);
  std::string output;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(pipeends[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(got));
  ::close(pipeends[0]);
  // Waiting comes after reading, because a child that fills the pipe would block and never exit.
  int status = 0;
  ::waitpid(child, &status, 0);
  runresult result;
  // A child ended by a signal has no exit code and gives -1.
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream stream(output);
  for (std::string line; std::getline(stream, line);) result.lines.push_back(line);
  return result;
}

std::vector<std::string> withbanner(std::vector<std::string> lines) {
  lines.insert(lines.begin(), {"Boxyard 1.0", ""});
  return lines;
}

std::vector<std::string> splitwords(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream stream(line);
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

}  // namespace garagetest
