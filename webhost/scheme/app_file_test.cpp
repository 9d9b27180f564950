#include "webhost/scheme/app_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace mvcef {
namespace {

using testing_support::TempDir;
using testing_support::WriteText;

// The whole of an open file, read in pieces of `piece` bytes; "<failed>" when a read fails.
std::string ReadAll(ServedFile& file, std::size_t piece = 1000) {
  std::string out, buffer(piece, '\0');
  for (long long n; (n = file.ReadAt(out.size(), buffer.data(), piece)) != 0;) {
    if (n < 0) return "<failed>";
    out.append(buffer.data(), static_cast<std::size_t>(n));
  }
  return out;
}

#ifndef _WIN32
TEST(ServedFile, FilesFoldersLinksAndSpecialFiles) {
  TempDir dir;
  WriteText(dir / "page.html", "<p>hi</p>");
  WriteText(dir / "empty.txt", "");
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_symlink(dir / "page.html", dir / "link.html");
  std::filesystem::create_symlink(dir / "gone.html", dir / "dangling.html");
  mkfifo((dir / "pipe").c_str(), 0600);

  ServedFile file;
  ASSERT_EQ(file.Open((dir / "page.html").string()), ServedFile::kOpened);
  EXPECT_EQ(file.Size(), 9u);
  EXPECT_EQ(ReadAll(file), "<p>hi</p>");
  ASSERT_EQ(file.Open((dir / "link.html").string()), ServedFile::kOpened);  // by its target
  EXPECT_EQ(ReadAll(file), "<p>hi</p>");
  ASSERT_EQ(file.Open((dir / "empty.txt").string()), ServedFile::kOpened);
  EXPECT_EQ(file.Size(), 0u);
  EXPECT_EQ(ReadAll(file), "");
  const std::string longName(5000, 'n');  // longer than any file system takes
  for (const std::string& name : {std::string("folder"), std::string("missing.html"), std::string("dangling.html"),
                                  std::string("pipe"), std::string("page.html/x"), longName})
    EXPECT_EQ(file.Open((dir / name).string()), ServedFile::kNotFound) << name;
  EXPECT_EQ(file.Open(""), ServedFile::kNotFound);
  // Tests run as root, which reads past any permission bits; this process's own memory file is a
  // regular file, but reading it from offset 0 fails.
  EXPECT_EQ(file.Open("/proc/self/mem"), ServedFile::kFailed);
  // A special file that reports no size is read to its end when it opens.
  ASSERT_EQ(file.Open("/proc/self/status"), ServedFile::kOpened);
  EXPECT_GT(file.Size(), 0u);
  EXPECT_NE(ReadAll(file).find("Name:"), std::string::npos);
}
#else
TEST(ServedFile, FilesFoldersDevicesAndLockedFiles) {
  TempDir dir;
  WriteText(dir / "page.html", "<p>hi</p>");
  WriteText(dir / "empty.txt", "");
  std::filesystem::create_directory(dir / "folder");
  ServedFile file;
  ASSERT_EQ(file.Open((dir / "page.html").string()), ServedFile::kOpened);
  EXPECT_EQ(ReadAll(file), "<p>hi</p>");
  ASSERT_EQ(file.Open((dir / "empty.txt").string()), ServedFile::kOpened);
  EXPECT_EQ(ReadAll(file), "");
  for (std::string path : {(dir / "folder").string(), (dir / "missing.html").string(), (dir / "no" / "x.js").string(),
                           (dir / std::string(5000, 'n')).string(), std::string("NUL"), std::string("")})
    EXPECT_EQ(file.Open(path), ServedFile::kNotFound) << path;
  // A file another program holds without sharing cannot be read: that is a failure, not a miss.
  HANDLE locked = CreateFileW((dir / "page.html").wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  EXPECT_EQ(file.Open((dir / "page.html").string()), ServedFile::kFailed);
  CloseHandle(locked);
}
#endif

TEST(ServedFile, BackslashesSeparateFoldersAndAnyOffsetReads) {
  TempDir dir;
  std::filesystem::create_directories(dir / "sub" / "dir");
  WriteText(dir / "sub" / "dir" / "app.js", "0123456789");
  ServedFile file;
  ASSERT_EQ(file.Open(dir.path().string() + "/sub\\dir\\app.js"), ServedFile::kOpened);
  char buffer[4];
  EXPECT_EQ(file.ReadAt(7, buffer, 4), 3);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(file.ReadAt(10, buffer, 4), 0);
  EXPECT_EQ(file.ReadAt(2, buffer, 2), 2);
  EXPECT_EQ(std::string(buffer, 2), "23");
}

// Bytes of two versions never pass for one: a file written, cut, grown, replaced under its name or
// deleted while it is read fails the next read.
TEST(ServedFile, AFileChangedReplacedOrDeletedWhileReadFails) {
  TempDir dir;
  struct Case {
    const char* name;
    void (*change)(const std::filesystem::path& file);
  };
  const Case cases[] = {
      {"rewritten in place", [](const std::filesystem::path& f) { WriteText(f, std::string(3000, 'b')); }},
      {"cut", [](const std::filesystem::path& f) { std::filesystem::resize_file(f, 1000); }},
      {"grown", [](const std::filesystem::path& f) { std::ofstream(f, std::ios::app) << "more"; }},
#ifndef _WIN32
      // Windows renames nothing over a file that is open; and Wine, which runs the Windows tests,
      // neither reports a pending deletion nor removes the name before the file is closed.
      {"replaced",
       [](const std::filesystem::path& f) {
         WriteText(f.string() + ".new", std::string(3000, 'b'));
         std::filesystem::rename(f.string() + ".new", f);
       }},
      {"deleted", [](const std::filesystem::path& f) { std::filesystem::remove(f); }},
#endif
  };
  for (const Case& c : cases) {
    const std::filesystem::path path = dir / c.name;
    WriteText(path, std::string(3000, 'a'));
    // Written an hour ago, as far as its time says: a write now shows, however coarse the clock.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(1));
    ServedFile file;
    ASSERT_EQ(file.Open(path.string()), ServedFile::kOpened) << c.name;
    char piece[1000];
    ASSERT_EQ(file.ReadAt(0, piece, sizeof piece), 1000) << c.name;
    c.change(path);
    EXPECT_EQ(file.ReadAt(1000, piece, sizeof piece), -1) << c.name;
  }
}

}  // namespace
}  // namespace mvcef
