#include "platform/dos/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos/runtime_error.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace dos {
namespace {

using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

std::vector<std::string> Lines(const std::string& text, std::size_t max = std::string::npos) {
  TextReader reader(ByteReader::FromBytes(std::vector<std::uint8_t>(text.begin(), text.end())));
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line, max)) lines.push_back(line);
  EXPECT_TRUE(reader.AtEnd());
  return lines;
}

TEST(TextReader, LineEndsAndEndOfText) {
  using L = std::vector<std::string>;
  EXPECT_EQ(Lines(""), L{});
  EXPECT_EQ(Lines("a\nb\n"), (L{"a", "b"}));
  EXPECT_EQ(Lines("a\nb"), (L{"a", "b"}));             // last line without a break
  EXPECT_EQ(Lines("a\r\n\r\nb\r\n"), (L{"a", "", "b"}));
  EXPECT_EQ(Lines("\n\n"), (L{"", ""}));
  EXPECT_EQ(Lines("a\nb\x1a" "c\nd\n"), (L{"a", "b"}));  // Ctrl-Z ends a text file
  EXPECT_EQ(Lines("a\r"), (L{"a"}));
  EXPECT_EQ(Lines("abcdef\nxyz\n", 3), (L{"abc", "xyz"}));
  EXPECT_EQ(Lines("ab\r\n", 2), (L{"ab"}));
}

TEST(TextReader, LinesLongerThanTheReadBuffer) {
  std::string big(200000, 'x');
  auto lines = Lines(big + "\r\nshort\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], big);
  EXPECT_EQ(lines[1], "short");
}

TEST(ByteReader, OpenFailuresCarryTheDosErrorNumber) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder");
  struct Case {
    std::string path;
    int code;
  } cases[] = {
      {(dir / "missing.shp").string(), kFileNotFound},
      {(dir / "nofolder" / "x.shp").string(), kPathNotFound},
      {(dir / "folder").string(), kAccessDenied},
  };
  for (const auto& c : cases) {
    try {
      ByteReader::Open(c.path);
      ADD_FAILURE() << c.path << " opened";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code(), c.code) << c.path;
      EXPECT_EQ(e.file(), c.path);
    }
  }
}

TEST(ByteReader, BackslashesAreFolderSeparators) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  WriteText(dir / "sub" / "f.txt", "hi");
  auto reader = ByteReader::Open(dir.path().string() + "\\sub\\f.txt");
  std::uint8_t b = 0;
  ASSERT_TRUE(reader.ReadByte(b));
  EXPECT_EQ(b, 'h');
  EXPECT_EQ(reader.name(), dir.path().string() + "\\sub\\f.txt");  // reports name what the user gave
}

TEST(ReplacingFile, TargetChangesOnlyOnCommit) {
  TempDir dir;
  auto target = (dir / "font.chr").string();
  WriteText(target, "old");
  {
    ReplacingFile file(target);
    file.writer().Write("new, but abandoned");
  }
  EXPECT_EQ(ReadText(target), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temporary left
  {
    ReplacingFile file(target);
    file.writer().Write("new");
    file.Commit();
  }
  EXPECT_EQ(ReadText(target), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ReplacingFile, MissingFolderIsReportedWithTheTargetName) {
  TempDir dir;
  auto target = (dir / "nofolder" / "font.chr").string();
  try {
    ReplacingFile file(target);
    ADD_FAILURE() << "created";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), kPathNotFound);
    EXPECT_EQ(e.file(), target);
  }
}

TEST(ByteWriter, LargeWritesArriveWhole) {
  TempDir dir;
  auto path = (dir / "out.bin").string();
  std::string expected;
  {
    auto w = ByteWriter::Create(path);
    for (int i = 0; i < 100000; ++i) {
      w.WriteByte(static_cast<std::uint8_t>(i));
      expected.push_back(static_cast<char>(i));
    }
    std::string block(70000, 'q');
    w.Write(block);
    expected += block;
    w.Close();
  }
  EXPECT_EQ(ReadText(path), expected);
}

}  // namespace
}  // namespace dos
