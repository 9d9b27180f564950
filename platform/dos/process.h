#pragma once
// Starting another program the way DOS's Exec does: by its path and an argument list, never through
// a command interpreter, waiting until it ends.

#include <optional>
#include <string>
#include <vector>

namespace dos {

// How a child program ended.
struct ChildEnd {
  std::optional<int> exitCode;  // set when it ran and ended by itself
  int signal = 0;               // without an exit code: the signal that ended it (POSIX), or 0 when
                                // it could not be started at all
};

// Runs `path` with `args` (the program name is not part of them), with this process's console
// and environment, and waits until it ends.
ChildEnd RunChild(const std::string& path, const std::vector<std::string>& args);

// The folder of this process's own executable, ending in a separator.
std::string ExecutableDir();

// The file name of a program as the platform spells it ("SHPCOMP", "SHPCOMP.exe").
std::string ProgramFileName(const std::string& program);

// Whether `path` names a file this process may run.
bool IsRunnable(const std::string& path);

#ifdef _WIN32
// The command line that hands `argv` (program first) to a child whose C runtime splits it back
// into exactly these arguments.
std::wstring BuildCommandLine(const std::vector<std::wstring>& argv);
#endif

}  // namespace dos
