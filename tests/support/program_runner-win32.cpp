/*
 * Run starts a program with redirected standard streams and returns its outputs and exit code. The
 * pipes are set up so that the child inherits its own ends alone, and the parent closes its copies
 * of those once the child runs. Input and error output then get a thread each while the calling
 * thread reads standard output, so no full pipe can block the others. Both threads are joined
 * before the exit code is fetched, since they use local variables of the call.
 */
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <stdexcept>
#include <thread>

#include "platform/dos/process.h"
#include "platform/dos/win32_text.h"
#include "tests/support/program_runner.h"

namespace testing_support {

namespace {

// Windows compares variable names without regard to case.
struct NoCaseLess {
  // With this order "Path" and "PATH" are the same key in the merged map.
  bool operator()(const std::wstring& a, const std::wstring& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](wchar_t x, wchar_t y) { return std::towupper(x) < std::towupper(y); });
  }
};

// The child's environment block: this process's variables with the run's changes, sorted as
// Windows expects, each "NAME=value\0", ended by one more "\0".
std::wstring BuildEnvironment(const ProgramRun& run) {
  std::map<std::wstring, std::wstring, NoCaseLess> merged;
  std::vector<std::wstring> drives;  // "=C:=C:\..." entries stay as they are, first
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* e = block; *e; e += wcslen(e) + 1) {
      std::wstring entry(e);
      // The search starts at 1 because a drive entry begins with an equals sign that is not its
      // separator.
      auto eq = entry.find(L'=', 1);
      if (entry[0] == L'=') {
        drives.push_back(entry);
      } else if (eq != std::wstring::npos) {
        merged[entry.substr(0, eq)] = entry.substr(eq + 1);
      }
    }
    FreeEnvironmentStringsW(block);
  }
  for (const auto& name : run.unsetEnv) merged.erase(dos::WideFromAnsi(name));
  for (const auto& [k, v] : run.env) {
    // Assigning to an existing key would keep its old spelling. Erasing first means that setting
    // "PATH" over an inherited "Path" passes "PATH" on.
    merged.erase(dos::WideFromAnsi(k));
    merged[dos::WideFromAnsi(k)] = dos::WideFromAnsi(v);
  }
  std::wstring out;
  for (const auto& d : drives) out += d + L'\0';
  for (const auto& [k, v] : merged) out += k + L'=' + v + L'\0';
  out += L'\0';
  return out;
}

// Owns one handle and closes it at scope end, also when an exception leaves Run. Close resets the
// handle to null, so an early Close followed by the destructor does not close it twice.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE h) : h_(h) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() { Close(); }
  HANDLE get() const { return h_; }
  // For an empty object only: a handle already held would be overwritten without being closed.
  HANDLE* out() { return &h_; }
  void Close() {
    if (h_ && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_ = nullptr;
};

// A pipe whose child end is inheritable and whose parent end is not.
void MakePipe(OwnedHandle& read, OwnedHandle& write, bool childReads) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!CreatePipe(read.out(), write.out(), &inherit, 0)) throw std::runtime_error("CreatePipe failed");
  // CreatePipe makes both ends inheritable. If the child also got the parent's end of its input
  // pipe, it would hold a writer to its own input and never see the end.
  SetHandleInformation(childReads ? write.get() : read.get(), HANDLE_FLAG_INHERIT, 0);
}

// Reads until the last write end is closed, which makes ReadFile fail; that is the normal way out.
void Drain(HANDLE from, std::string& into) {
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(from, buf, sizeof buf, &got, nullptr) && got > 0) into.append(buf, got);
}

}  // namespace

ProgramResult Run(const ProgramRun& run) {
  std::filesystem::path exe = ProgramPath(run.program);
  OwnedHandle inRead, inWrite, outRead, outWrite, errRead, errWrite;
  MakePipe(inRead, inWrite, true);
  MakePipe(outRead, outWrite, false);
  MakePipe(errRead, errWrite, false);

  std::vector<std::wstring> argv{exe.wstring()};
  for (const auto& arg : run.args) argv.push_back(dos::WideFromAnsi(arg));
  // CreateProcessW may modify the command line in place, so it needs a writable buffer of its own.
  std::wstring line = dos::BuildCommandLine(argv);
  std::wstring environment = BuildEnvironment(run);
  std::wstring workDir = run.workDir.wstring();

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead.get();
  startup.hStdOutput = outWrite.get();
  startup.hStdError = errWrite.get();
  PROCESS_INFORMATION info{};
  // Handle inheritance must be on for the child to receive the three pipe ends, and the flag says
  // that the environment block is wide text.
  if (!CreateProcessW(exe.wstring().c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                      environment.data(), workDir.empty() ? nullptr : workDir.c_str(), &startup, &info)) {
    throw std::runtime_error("cannot start " + exe.string() + " (error " + std::to_string(GetLastError()) + ")");
  }
  OwnedHandle process(info.hProcess);
  CloseHandle(info.hThread);
  // Only the child holds its ends now, so the reads below end when it does.
  inRead.Close();
  outWrite.Close();
  errWrite.Close();

  ProgramResult result;
  // Writing the whole input before reading could hang both processes, with the child stuck on a
  // full output pipe.
  std::thread feeder([&] {
    std::size_t written = 0;
    while (written < run.input.size()) {
      DWORD put = 0;
      // The size is capped to fit a DWORD: 100000 bytes go out as 65536 and then at most 34464.
      DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(run.input.size() - written, 1u << 16));
      if (!WriteFile(inWrite.get(), run.input.data() + written, chunk, &put, nullptr) || put == 0) break;
      written += put;
    }
    // This tells the child that its input has ended, and it runs for empty input and after a
    // failed write too.
    inWrite.Close();
  });
  std::thread errReader([&] { Drain(errRead.get(), result.err); });
  Drain(outRead.get(), result.out);
  errReader.join();
  feeder.join();

  // The outputs can end before the process does, so the exit code is final only after this wait.
  WaitForSingleObject(process.get(), INFINITE);
  DWORD code = 0;
  result.exitCode = GetExitCodeProcess(process.get(), &code) ? static_cast<int>(code) : -1;
  return result;
}

}  // namespace testing_support
