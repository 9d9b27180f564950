// A download's file: the names a page may suggest, the temporary file beside the target, and the
// step into place that never replaces what the user has.
#include "platform/cef/runtime/browser/download_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using cefrt::SafeDownloadName;

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

TEST(DownloadFile, SuggestedNamesBecomeNamesInTheFolder) {
  const struct {
    const char* suggested;
    const char* name;
  } cases[] = {
      {"report.pdf", "report.pdf"},       {"../../.bashrc", "bashrc"},  {"C:\\Users\\me\\Project.dwg", "Project.dwg"},
      {"/etc/passwd", "passwd"},          {"..", "download"},           {"", "download"},
      {"  . hidden.txt", "hidden.txt"},   {"evil.exe. . ", "evil.exe"}, {"a\nb\rc\x1b[2Jd.txt", "abc[2Jd.txt"},
      {"Zürich Öl.txt", "Zürich Öl.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeDownloadName(c.suggested), c.name) << c.suggested;
  // A long name is cut between characters, never inside one.
  std::string longName;
  for (int i = 0; i < 150; ++i) longName += "ü";
  const std::string cut = SafeDownloadName(longName);
  EXPECT_LE(cut.size(), 200u);
  EXPECT_EQ(cut.size() % 2, 0u) << "a two-byte character was split";
}

TEST(DownloadFile, TheCompleteFileTakesAFreeNameAndNeverAnotherFile) {
  testing_support::TempDir dir;
  const fs::path target = dir / "Project.dwg";
  std::string temp;
  ASSERT_TRUE(cefrt::MakeDownloadTemp(target.string(), temp)) << std::strerror(errno);
  EXPECT_EQ(fs::path(temp).parent_path(), dir.path());
  EXPECT_EQ(fs::path(temp).filename().string().rfind(".Project.dwg.", 0), 0u) << temp;
  struct stat st {};
  ASSERT_EQ(stat(temp.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A second download for the same name gets a file of its own.
  std::string other;
  ASSERT_TRUE(cefrt::MakeDownloadTemp(target.string(), other));
  EXPECT_NE(other, temp);

  Write(temp, "downloaded");
  ASSERT_TRUE(cefrt::MoveDownloadIntoPlace(temp, target.string()));
  EXPECT_EQ(Read(target), "downloaded");
  EXPECT_FALSE(fs::exists(temp));

  // The name is taken now: the user's file stays, and so does the download's for the caller.
  Write(other, "second");
  EXPECT_FALSE(cefrt::MoveDownloadIntoPlace(other, target.string()));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(Read(target), "downloaded");
  EXPECT_EQ(Read(other), "second");
  // A read-only file is kept all the same.
  const fs::path invoice = dir / "invoice.pdf";
  Write(invoice, "mine");
  fs::permissions(invoice, fs::perms::owner_read);
  EXPECT_FALSE(cefrt::MoveDownloadIntoPlace(other, invoice.string()));
  EXPECT_EQ(Read(invoice), "mine");
}

TEST(DownloadFile, AFolderThatTakesNoFileIsAFailure) {
  testing_support::TempDir dir;
  std::string temp;
  EXPECT_FALSE(cefrt::MakeDownloadTemp((dir / "missing" / "a.txt").string(), temp));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(cefrt::MakeDownloadTemp("relative.txt", temp));
  EXPECT_TRUE(temp.empty());
}

}  // namespace
