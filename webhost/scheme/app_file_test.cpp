#include "webhost/scheme/app_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <string>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace mvcef {
namespace {

using testing_support::TempDir;
using testing_support::WriteText;

std::string Contents(MemoryStream& stream) {
  std::string out(stream.size() - stream.position(), '\0');
  stream.ReadInto(out.data(), out.size());
  return out;
}

#ifndef _WIN32
TEST(LoadFile, FilesFoldersLinksAndSpecialFiles) {
  TempDir dir;
  WriteText(dir / "page.html", "<p>hi</p>");
  WriteText(dir / "empty.txt", "");
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_symlink(dir / "page.html", dir / "link.html");
  std::filesystem::create_symlink(dir / "gone.html", dir / "dangling.html");
  mkfifo((dir / "pipe").c_str(), 0600);

  MemoryStream stream;
  EXPECT_EQ(LoadFile((dir / "page.html").string(), stream), LoadResult::kLoaded);
  EXPECT_EQ(Contents(stream), "<p>hi</p>");
  EXPECT_EQ(LoadFile((dir / "link.html").string(), stream), LoadResult::kLoaded);  // by its target
  EXPECT_EQ(Contents(stream), "<p>hi</p>");
  EXPECT_EQ(LoadFile((dir / "empty.txt").string(), stream), LoadResult::kLoaded);
  EXPECT_EQ(stream.size(), 0u);
  const std::string longName(5000, 'n');  // longer than any file system takes
  for (const std::string& name : {std::string("folder"), std::string("missing.html"), std::string("dangling.html"),
                                  std::string("pipe"), std::string("page.html/x"), longName}) {
    EXPECT_EQ(LoadFile((dir / name).string(), stream), LoadResult::kNotFound) << name;
    EXPECT_EQ(stream.size(), 0u);
  }
  EXPECT_EQ(LoadFile("", stream), LoadResult::kNotFound);
}

#endif

TEST(LoadFile, BackslashesSeparateFolders) {
  TempDir dir;
  std::filesystem::create_directories(dir / "sub" / "dir");
  WriteText(dir / "sub" / "dir" / "app.js", "x=1");
  MemoryStream stream;
  EXPECT_EQ(LoadFile(dir.path().string() + "/sub\\dir\\app.js", stream), LoadResult::kLoaded);
}

#ifndef _WIN32
TEST(LoadFile, AFileThatCannotBeReadFails) {
  // Tests run as root, which reads past any permission bits; this process's own memory file
  // exists and is a regular file, but reading it from offset 0 fails.
  MemoryStream stream;
  EXPECT_EQ(LoadFile("/proc/self/mem", stream), LoadResult::kFailed);
  EXPECT_EQ(stream.size(), 0u);
  // A special file that reports no size is read to its end.
  EXPECT_EQ(LoadFile("/proc/self/status", stream), LoadResult::kLoaded);
  EXPECT_NE(Contents(stream).find("Name:"), std::string::npos);
}

#else
TEST(LoadFile, FilesFoldersDevicesAndLockedFiles) {
  TempDir dir;
  WriteText(dir / "page.html", "<p>hi</p>");
  WriteText(dir / "empty.txt", "");
  std::filesystem::create_directory(dir / "folder");
  MemoryStream stream;
  EXPECT_EQ(LoadFile((dir / "page.html").string(), stream), LoadResult::kLoaded);
  EXPECT_EQ(Contents(stream), "<p>hi</p>");
  EXPECT_EQ(LoadFile((dir / "empty.txt").string(), stream), LoadResult::kLoaded);
  EXPECT_EQ(stream.size(), 0u);
  for (std::string path : {(dir / "folder").string(), (dir / "missing.html").string(), (dir / "no" / "x.js").string(),
                           (dir / std::string(5000, 'n')).string(), std::string("NUL"), std::string("")}) {
    EXPECT_EQ(LoadFile(path, stream), LoadResult::kNotFound) << path;
    EXPECT_EQ(stream.size(), 0u);
  }
  // A file another program holds without sharing cannot be read: that is a failure, not a miss.
  HANDLE locked = CreateFileW((dir / "page.html").wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  EXPECT_EQ(LoadFile((dir / "page.html").string(), stream), LoadResult::kFailed);
  EXPECT_EQ(stream.size(), 0u);
  CloseHandle(locked);
}
#endif

TEST(MemoryStream, ReadsInPiecesOfAtMostTheSizeAsked) {
  TempDir dir;
  WriteText(dir / "big.bin", std::string(2500, 'x'));
  MemoryStream stream;
  ASSERT_EQ(LoadFile((dir / "big.bin").string(), stream), LoadResult::kLoaded);
  char buf[1000];
  EXPECT_EQ(stream.ReadInto(buf, 1000), 1000u);
  EXPECT_EQ(stream.ReadInto(buf, 1000), 1000u);
  EXPECT_EQ(stream.ReadInto(buf, 1000), 500u);
  EXPECT_EQ(stream.ReadInto(buf, 1000), 0u);
}

}  // namespace
}  // namespace mvcef
