#include "platform/dos/runtime_error.h"

#include <cerrno>
#include <cstdio>

#include "platform/dos/console.h"

namespace dos {

const char* ErrorText(int code) {
  switch (code) {
    case kFileNotFound: return "file not found";
    case kPathNotFound: return "path not found";
    case kAccessDenied: return "file access denied";
    case kSharingViolation: return "file in use by another run";
    case kReadError: return "disk read error";
    case kWriteError: return "disk write error";
    case kInvalidNumericFormat: return "invalid numeric format";
    default: return "I/O error";
  }
}

RuntimeError::RuntimeError(int code, std::string file)
    : std::runtime_error(ErrorText(code)), code_(code), file_(std::move(file)) {}

std::string RuntimeError::Report() const {
  return "Runtime error " + std::to_string(code_) + ": " + what() + " (" + file_ + ")";
}

int ErrorFromErrno(int err, bool forWriting) {
  switch (err) {
    case ENOENT: return forWriting ? kPathNotFound : kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY: return kAccessDenied;
    default: return forWriting ? kWriteError : kReadError;
  }
}

int RunProgram(const std::function<int()>& body) {
  PrepareStdStreams();
  try {
    int rc = body();
    StdConsole().Flush();
    return rc;
  } catch (const RuntimeError& e) {
    // The report starts on a line of its own: on a terminal stderr shares the screen, and the
    // program may have stopped in the middle of a line (its progress display).
    StdConsole().EndLine();
    StdConsole().Flush();
    std::fprintf(stderr, "%s\n", e.Report().c_str());
    std::fflush(stderr);
    return e.code();
  }
}

}  // namespace dos
