#pragma once
// Runs a built program on a pseudo-terminal, as a user at a real console would: its output is a
// terminal (so it draws with cursor sequences) and each answer is typed only once the program has
// shown the text it is waiting with, so the terminal's echo lands where a user would see it.

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct PtyStep {
  std::string waitFor;  // typed once the output so far contains this text
  std::string type;     // what the user types, line breaks included
};

struct PtyRun {
  std::string program;  // name in the build's bin folder, or a path
  std::vector<std::string> args;
  std::filesystem::path workDir;
  std::map<std::string, std::string> env;  // added to the inherited environment
  std::vector<PtyStep> steps;
  std::chrono::milliseconds timeout{10000};  // the child is killed after this
};

struct PtyResult {
  int exitCode = -1;   // -1 when killed by a signal or the timeout
  std::string output;  // everything the terminal received, escape sequences included
  bool timedOut = false;
};

PtyResult RunInPty(const PtyRun& run);

}  // namespace testing_support
