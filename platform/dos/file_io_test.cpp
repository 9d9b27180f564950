/*
 * Checks the buffered readers, the byte writer and the replace-on-commit file, using memory for
 * line splitting and real files in a temporary folder for the rest. One helper turns a string into
 * the lines read from it, another turns a failed ReplacingFile construction into its error code,
 * so a case fits on one line. The replacement tests judge from outside: what the target holds, how
 * many entries the folder has and whether the temporary name exists. Cases with links, FIFOs,
 * permissions and signals are built on POSIX alone.
 */
#include "platform/dos/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>
#endif

#include "platform/dos/runtime_error.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace dos {
namespace {

using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

// Reads until ReadLine returns false, then checks that AtEnd agrees, so each case below tests both
// ways of noticing the end. `max` goes to ReadLine as the length to keep.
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
  EXPECT_EQ(Lines("a\nb"), (L{"a", "b"}));  // last line without a break
  EXPECT_EQ(Lines("a\r\n\r\nb\r\n"), (L{"a", "", "b"}));
  // A line feed ends a line and does not start another: two of them give two empty lines, not
  // three.
  EXPECT_EQ(Lines("\n\n"), (L{"", ""}));
  // The literal is split because a hex escape takes in every hex digit after it: "\x1ac" would be
  // one escape, not Ctrl-Z followed by "c".
  EXPECT_EQ(Lines("a\nb\x1a"
                  "c\nd\n"),
            (L{"a", "b"}));  // Ctrl-Z ends a text file
  // A lone CR before the end of the text is dropped as well.
  EXPECT_EQ(Lines("a\r"), (L{"a"}));
  // "def" must be skipped, not returned as a line of its own.
  EXPECT_EQ(Lines("abcdef\nxyz\n", 3), (L{"abc", "xyz"}));
  // The limit falls exactly before the CR, which must not turn into an extra empty line.
  EXPECT_EQ(Lines("ab\r\n", 2), (L{"ab"}));
}

TEST(TextReader, LinesLongerThanTheReadBuffer) {
  std::string big(200000, 'x');
  auto lines = Lines(big + "\r\nshort\n");
  // Stops the test here on a wrong count, as the indexing below needs both lines.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], big);
  EXPECT_EQ(lines[1], "short");
}

// Three causes must stay distinct: a missing name in an existing folder, a missing folder on the
// way, and a folder opened as if it were a file.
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
      // Reached when Open does not throw; the loop still goes on to the remaining cases.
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

TEST(ByteReader, SeekGoesBackAndForthWithinAndPastTheBuffer) {
  TempDir dir;
  std::string text(200'000, ' ');
  // The pattern repeats every 23 bytes, which divides no power of two, so a seek that is off by a
  // whole block reads a wrong letter. For example 65536 % 23 is 9, so offset 65536 holds 'j' where
  // offset 0 holds 'a'.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 23);
  WriteText(dir / "big.bin", text);
  auto file = ByteReader::Open((dir / "big.bin").string());
  auto memory = ByteReader::FromBytes(std::vector<std::uint8_t>(text.begin(), text.end()));
  for (ByteReader* reader : {&file, &memory}) {
    ASSERT_TRUE(reader->CanSeek());
    std::uint8_t b = 0;
    // Within the first block, past it, back before it, the very end and beyond.
    for (std::uint64_t at : {std::uint64_t{10}, std::uint64_t{3}, std::uint64_t{150'000}, std::uint64_t{65'536},
                             std::uint64_t{0}, std::uint64_t{199'999}}) {
      reader->Seek(at);
      EXPECT_EQ(reader->position(), at);
      ASSERT_TRUE(reader->ReadByte(b)) << at;
      EXPECT_EQ(b, static_cast<std::uint8_t>(text[at])) << at;
    }
    // The last seek went to 199999 and its byte was read, so the reader now stands exactly at the
    // end.
    EXPECT_TRUE(reader->AtEnd());
    // Seeking beyond the 200000 bytes is no error; the reader stops at the end and the next read
    // returns false.
    reader->Seek(300'000);
    EXPECT_FALSE(reader->ReadByte(b));
  }
}

#ifndef _WIN32
TEST(ByteReader, APipeCannotSeek) {
  TempDir dir;
  const std::string fifo = (dir / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO waits for the other side, so the writing end needs its own thread or Open below
  // would never return.
  std::thread writer([&] { std::ofstream(fifo) << "data"; });
  auto reader = ByteReader::Open(fifo);
  // Asked before the first read: the question must not swallow data, which the 'd' below confirms.
  EXPECT_FALSE(reader.CanSeek());
  std::uint8_t b = 0;
  ASSERT_TRUE(reader.ReadByte(b));
  EXPECT_EQ(b, 'd');
  writer.join();
}
#endif

TEST(ReplacingFile, TargetChangesOnlyOnCommit) {
  TempDir dir;
  auto target = (dir / "font.chr").string();
  WriteText(target, "old");
  {
    // Leaves the block without Commit, so the destructor has to drop the temporary file.
    ReplacingFile file(target);
    file.writer().Write("new, but abandoned");
  }
  EXPECT_EQ(ReadText(target), "old");
  // Counts the folder's entries; 1 is the target itself.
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
    // The file that could not be created is the temporary one, yet the error must carry the name
    // the caller gave.
    EXPECT_EQ(e.file(), target);
  }
}

// The code a ReplacingFile on `target` fails with; 0 when it is created.
int CreationError(const std::string& target, const std::string& temp = {}) {
  try {
    // On success the object is destroyed by the return, which removes the temporary file again, so
    // a probe leaves nothing behind and the target is not replaced.
    ReplacingFile file(target, temp);
    return 0;
  } catch (const RuntimeError& e) {
    return e.code();
  }
}

TEST(ReplacingFile, TheTemporaryFileIsHeldForTheWholeRun) {
  TempDir dir;
  auto target = (dir / "F.chr").string();
  auto temp = (dir / "F.tmp").string();
  WriteText(target, "old");
  {
    ReplacingFile first(target, temp);
    first.writer().Write("first");
    // Without the flush the five bytes would still sit in the writer's buffer and the read of the
    // temporary file below would find it empty.
    first.writer().Flush();
    // A second run on a font sharing the temporary name (F.OLD.chr -> F.tmp) touches nothing.
    EXPECT_EQ(CreationError((dir / "F.OLD.chr").string(), temp), kSharingViolation);
#ifndef _WIN32  // on Windows no one else may even read it meanwhile
    EXPECT_EQ(ReadText(temp), "first");
#endif
    first.Commit();
  }
  EXPECT_EQ(ReadText(target), "first");
  EXPECT_FALSE(std::filesystem::exists(temp));
  // Once the run has ended the name is free again.
  EXPECT_EQ(CreationError(target, temp), 0);
}

TEST(ReplacingFile, AStaleTemporaryFileIsTakenOverAndRemoved) {
  TempDir dir;
  auto target = (dir / "M.chr").string();
  WriteText(target, "old");
  WriteText(target + ".tmp", "left by a killed run, longer than what follows");
  {
    // Nothing is written or committed here: taking over the stale file must empty it at once, and
    // the destructor must remove it although this run did not create it.
    ReplacingFile file(target);
    EXPECT_EQ(file.tempName(), target + ".tmp");
#ifndef _WIN32
    EXPECT_EQ(ReadText(target + ".tmp"), "");  // emptied when taken over
#endif
  }
  EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
  EXPECT_EQ(ReadText(target), "old");
}

TEST(ReplacingFile, RefusesTemporaryNamesThatAreNotItsOwnFile) {
  TempDir dir;
  auto target = (dir / "X.tmp").string();
  WriteText(target, "a font named like its temporary file");
  std::filesystem::create_directory(dir / "D.tmp");
  // With the same name for both, taking over the temporary file would empty the font itself.
  EXPECT_EQ(CreationError(target, target), kAccessDenied);
  EXPECT_EQ(ReadText(target), "a font named like its temporary file");
  EXPECT_EQ(CreationError((dir / "D.chr").string(), (dir / "D.tmp").string()), kAccessDenied);
  // A folder at the target is never replaced.
  std::filesystem::create_directory(dir / "folder.chr");
  EXPECT_EQ(CreationError((dir / "folder.chr").string()), kAccessDenied);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.chr"));
}

#ifndef _WIN32
std::filesystem::perms Perms(const std::filesystem::path& p) { return std::filesystem::status(p).permissions(); }

TEST(ReplacingFile, ALinkedTargetIsReplacedWhereItPoints) {
  TempDir dir;
  std::filesystem::create_directories(dir / "real");
  std::filesystem::create_directories(dir / "links");
  WriteText(dir / "real" / "F.chr", "old");
  std::filesystem::create_symlink("../real/F.chr", dir / "links" / "L.chr");  // relative to its folder
  std::filesystem::create_symlink("links/L.chr", dir / "LL.chr");             // a link to a link
  std::filesystem::create_symlink("real/NEW.chr", dir / "dangling.chr");
  for (const char* name : {"links/L.chr", "LL.chr"}) {
    ReplacingFile file((dir / name).string());
    // The expected name is the link's folder joined with the link's text, "..", not simplified.
    // Both names lead to the same string, as LL.chr passes through links/L.chr.
    EXPECT_EQ(file.tempName(), (dir / "links" / "../real/F.chr").string() + ".tmp") << name;
    // Writes the name itself, so each pass leaves different content and the second cannot pass on
    // the first one's result.
    file.writer().Write(name);
    file.Commit();
    EXPECT_EQ(ReadText(dir / "real" / "F.chr"), name);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "links" / "L.chr"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "LL.chr"));
  {
    // The link points to a file that does not exist yet; the commit has to create it in "real" and
    // leave the link in place.
    ReplacingFile file((dir / "dangling.chr").string());
    file.writer().Write("made at the link's target");
    file.Commit();
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "dangling.chr"));
  EXPECT_EQ(ReadText(dir / "real" / "NEW.chr"), "made at the link's target");
  // The two entries are F.chr and NEW.chr.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "real"), {}), 2);  // no temporary left
}

TEST(ReplacingFile, PermissionsAndOwnerStay) {
  TempDir dir;
  auto target = dir / "F.chr";
  using std::filesystem::perms;
  // The modes are 0600 and 02744. Neither equals the 0644 a new file gets under umask 022, so a
  // mode that was not carried over shows.
  for (perms mode : {perms::owner_read | perms::owner_write,
                     perms::owner_all | perms::group_read | perms::others_read | perms::set_gid}) {
    WriteText(target, "old");
    std::filesystem::permissions(target, mode);
    // Giving a file to another owner takes root, so the owner check is skipped for ordinary users.
    // The two ids differ, so swapping them would show.
    const bool root = ::geteuid() == 0;
    if (root) {
      ASSERT_EQ(::chown(target.c_str(), 4321, 4322), 0);
    }
    ReplacingFile file(target.string());
    file.writer().Write("new");
    file.Commit();
    EXPECT_EQ(ReadText(target), "new");
    EXPECT_EQ(Perms(target), mode);
    if (root) {
      struct stat st {};
      ASSERT_EQ(::stat(target.c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, 4321u);
      EXPECT_EQ(st.st_gid, 4322u);
    }
  }
  // A new file gets the usual permissions, as any file the user makes.
  mode_t mask = ::umask(022);
  {
    // Commits without writing a byte: an empty new file must still appear. The umask belongs to
    // the whole process, so it is set just for this block, and 0666 without 022 gives the 0644
    // expected below.
    ReplacingFile file((dir / "new.chr").string());
    file.Commit();
  }
  ::umask(mask);
  EXPECT_EQ(Perms(dir / "new.chr"), perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
}

TEST(ReplacingFile, AFifoTargetIsWrittenNotRenamedOver) {
  TempDir dir;
  auto fifo = dir / "out.svg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // The reader runs in its own thread because opening either end of a FIFO waits for the other.
  std::thread reader([&] { received = ReadText(fifo); });
  {
    ReplacingFile file(fifo.string());
    file.writer().Write("<svg/>");
    file.Commit();
  }
  // Joined after the block has destroyed the ReplacingFile: ReadText sees the end of the data once
  // the writing end is closed.
  reader.join();
  EXPECT_EQ(received, "<svg/>");
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ReplacingFile, ALinkAtTheTemporaryNameIsLeftAlone) {
  TempDir dir;
  WriteText(dir / "victim", "not ours");
  std::filesystem::create_symlink(dir / "victim", dir / "F.tmp");
  // Opening through the link would empty the file it points to, so the link must be refused and
  // both left as they were.
  EXPECT_EQ(CreationError((dir / "F.chr").string(), (dir / "F.tmp").string()), kAccessDenied);
  EXPECT_EQ(ReadText(dir / "victim"), "not ours");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "F.tmp"));
}

TEST(ReplacingFile, TheTemporaryFileGoesWithAnInterruptedRun) {
  // SIGKILL cannot be caught, so no cleanup can follow it; the takeover of stale files covers that
  // case.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    TempDir dir;
    auto target = (dir / "F.chr").string();
    WriteText(target, "old");
    // The signal ends the child without running C++ destructors, so ~ReplacingFile cannot be what
    // removes the temporary file. The parent keeps the folder and inspects it afterwards.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ReplacingFile file(target);
      file.writer().Write("half");
      file.writer().Flush();
      ::raise(sig);
      ::_exit(0);  // not reached: the run dies of the signal
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must die of the signal itself; cleaning up and then exiting with a status would
    // hide the interruption from whoever waits for it.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "signal " << sig << ", status " << status;
    EXPECT_EQ(ReadText(target), "old");
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp")) << "signal " << sig;
  }
}
#endif

// The single bytes pass the 65536-byte buffer once and leave 34464 in it, with 31072 free. The
// 70000-byte block does not fit and takes the WriteLarge path, which must put the buffered bytes
// out first to keep the order.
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
