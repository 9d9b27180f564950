#pragma once
// The run-time error report of a DOS program: "Runtime error N: <what> (<file>)" on stderr and
// exit code N. Tools throw RuntimeError; RunProgram turns it into the report at the top.

#include <functional>
#include <stdexcept>
#include <string>

namespace dos {

// DOS error numbers used in reports.
enum ErrorCode : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kSharingViolation = 32,  // another run holds the file
  kReadError = 100,
  kWriteError = 101,
  kInvalidNumericFormat = 106,
};

// The short English text of an error number, e.g. "file not found".
const char* ErrorText(int code);

class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(int code, std::string file);
  int code() const { return code_; }
  const std::string& file() const { return file_; }
  // "Runtime error N: <what> (<file>)", without a line break.
  std::string Report() const;

 private:
  int code_;
  std::string file_;
};

// Maps an errno value of a failed open/create to the DOS error number.
int ErrorFromErrno(int err, bool forWriting);
#ifdef _WIN32
// The same for a Windows error code (GetLastError) of a failed file operation.
int ErrorFromWindows(unsigned long error, bool forWriting);
#endif

// Runs a tool's body. A RuntimeError escaping it flushes the console, writes the report to
// stderr and gives its number as exit code; otherwise the body's own exit code is returned.
int RunProgram(const std::function<int()>& body);

}  // namespace dos
