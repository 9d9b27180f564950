/*
 * Checks the report text of a RuntimeError, the mapping from errno to DOS numbers, and the exit
 * code RunProgram returns; what it prints to stderr is not examined.
 */
#include "platform/dos/runtime_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace dos {
namespace {

TEST(RuntimeError, ReportNamesNumberTextAndFile) {
  EXPECT_EQ(RuntimeError(kFileNotFound, "MY.shp").Report(), "Runtime error 2: file not found (MY.shp)");
  EXPECT_EQ(RuntimeError(kWriteError, "MY.chr").Report(), "Runtime error 101: disk write error (MY.chr)");
  EXPECT_EQ(RuntimeError(kInvalidNumericFormat, "MY.fnt").code(), 106);
}

TEST(RuntimeError, ErrnoMapsToDosNumbers) {
  // ENOENT depends on the direction: a missing file gives 2 when reading, while writing gives 3,
  // for a missing folder.
  struct Case {
    int err;
    bool writing;
    int code;
  } cases[] = {
      {ENOENT, false, kFileNotFound}, {ENOENT, true, kPathNotFound}, {ENOTDIR, false, kPathNotFound},
      {EACCES, false, kAccessDenied}, {EROFS, true, kAccessDenied},  {EIO, false, kReadError},
      {ENOSPC, true, kWriteError},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorFromErrno(c.err, c.writing), c.code) << c.err;
}

TEST(RunProgram, TurnsTheErrorIntoItsExitCode) {
  EXPECT_EQ(RunProgram([] { return 0; }), 0);
  // The lambda names its return type because a body that only throws would be deduced as void.
  EXPECT_EQ(RunProgram([]() -> int { throw RuntimeError(kAccessDenied, "x"); }), 5);
}

}  // namespace
}  // namespace dos
