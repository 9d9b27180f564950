#include <windows.h>

#include <string>

#include "platform/dos/file_io.h"
#include "platform/dos/process.h"
#include "platform/dos/win32_text.h"
#include "platform/os/os.h"

namespace dos {

namespace {
// One argument quoted so that the child's C runtime splits it back exactly (the rules of
// CommandLineToArgvW: backslashes are literal unless they precede a quote).
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line.push_back(L'"');
  for (std::size_t i = 0;; ++i) {
    std::size_t backslashes = 0;
    while (i < arg.size() && arg[i] == L'\\') {
      ++i;
      ++backslashes;
    }
    if (i == arg.size()) {
      line.append(backslashes * 2, L'\\');
      break;
    }
    if (arg[i] == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    line.push_back(arg[i]);
  }
  line.push_back(L'"');
}
}  // namespace

std::wstring BuildCommandLine(const std::vector<std::wstring>& argv) {
  std::wstring line;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    if (i > 0) line.push_back(L' ');
    AppendQuoted(line, argv[i]);
  }
  return line;
}

ChildEnd RunChild(const std::string& path, const std::vector<std::string>& args) {
  std::wstring program = WideFromAnsi(NativePath(path));
  std::vector<std::wstring> argv{program};
  for (const auto& arg : args) argv.push_back(WideFromAnsi(arg));
  std::wstring line = BuildCommandLine(argv);
  // The program is named by its path, so no search and no command interpreter is involved. The
  // child gets this process's standard handles (a console, or the pipes and files a caller
  // redirected them to) and inherits the environment. Our own files are never inheritable.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    if (handle && handle != INVALID_HANDLE_VALUE)
      SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
    return {};
  }
  CloseHandle(info.hThread);
  DWORD code = 0;
  bool ended =
      WaitForSingleObject(info.hProcess, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hProcess);
  if (!ended) return {};
  return {.exitCode = static_cast<int>(code)};
}

std::string ExecutableDir() { return AnsiFromWide(os::ExecutableFolder()); }

std::string ProgramFileName(const std::string& program) { return program + ".exe"; }

bool IsRunnable(const std::string& path) {
  DWORD attributes = GetFileAttributesW(WideFromAnsi(NativePath(path)).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace dos
