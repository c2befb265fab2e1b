// The command interpreter: one command line, typed at the prompt or given on
// the command line, is split into a command word and its arguments and run.
#pragma once

#include <string>
#include <vector>

namespace garage {

inline constexpr size_t argumentlimit = 5;

struct parsedline {
  std::string word;  // lower case
  std::vector<std::string> arguments;  // at most argumentlimit, as typed
};

parsedline parseline(const std::string& line);

// Runs one command line; "exit" and "quit" end the program instead.
void runcommand(const std::string& line);

// Whether a command run so far could not do what it was asked: a usage
// error, a car or group not there, a refused name, a move not done, a
// configuration not written. A locked car that "only" leaves in place is no
// failure.
bool commandfailed();

}  // namespace garage
