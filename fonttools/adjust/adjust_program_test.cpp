// FNTLINE, FNTSPACE and FNTSIZE run as a user runs them: the real programs, MORVIA naming an
// installation in a temporary folder, answers on standard input, and the font's bytes compared
// before and after.
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "fonttools/adjust/tool_frame.h"
#include "fonttools/adjust/tool_texts.h"
#include "fonttools/format/chr_format.h"
#include "platform/dos/file_io.h"
#include "tests/support/adjust_fixtures.h"
#include "tests/support/program_runner.h"
#ifndef _WIN32
#include "tests/support/pty_runner.h"
#endif
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_screen.h"

namespace adjust {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing_support::FontBytes;
using testing_support::FontHeader;
using testing_support::MessageFile;
using testing_support::NumberedMessages;
using testing_support::ReadBytes;
using testing_support::WriteBytes;
using testing_support::WriteText;

class AdjustProgram : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::WriteAdjustInstallation(dir_ / "CAD"); }

  testing_support::ProgramResult Run(const std::string& program, std::vector<std::string> args,
                                     const std::string& input) {
    return testing_support::Run({.program = program,
                                 .args = std::move(args),
                                 .input = input,
                                 .workDir = dir_.path(),
                                 .env = {{"MORVIA", (dir_ / "CAD").string()}},
                                 .unsetEnv = {}});
  }

  // Runs a tool on FONT.chr holding `before`; returns the font's bytes afterwards.
  Bytes RunOnFont(const std::string& program, const Bytes& before, const std::string& input,
                  testing_support::ProgramResult* result = nullptr, int exitCode = 0) {
    WriteBytes(dir_ / "FONT.chr", before);
    auto r = Run(program, {"FONT"}, input);
    EXPECT_EQ(r.exitCode, exitCode) << r.out << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "FONT.tmp")) << "temporary file left behind";
    if (result) *result = r;
    return ReadBytes(dir_ / "FONT.chr");
  }

#ifndef _WIN32
  // Runs a tool on a terminal and returns the screen it leaves.
  testing_support::VirtualScreen OnScreen(const std::string& program, std::vector<std::string> args,
                                          std::vector<testing_support::PtyStep> steps, int exitCode = 0) {
    auto r = testing_support::RunInPty({.program = program,
                                        .args = std::move(args),
                                        .workDir = dir_.path(),
                                        .env = {{
                                          "MORVIA",
                                          (dir_ / "CAD").string()
                                        }},
                                        .steps = std::move(steps)});
    EXPECT_FALSE(r.timedOut) << r.output;
    EXPECT_EQ(r.exitCode, exitCode) << r.output;
    testing_support::VirtualScreen screen;
    screen.Feed(r.output);
    return screen;
  }
#endif

  // Where the DOS paths "C:\..." of these tests lie: on POSIX a folder "C:" in the test's folder
  // (the tools' current folder); on Windows a folder in the test's folder, named from its drive on.
  fs::path DosRoot() const {
#ifdef _WIN32
    return dir_ / "DOS";
#else
    return dir_ / "C:";
#endif
  }
  std::string DosDrive() const {
#ifdef _WIN32
    return DosRoot().string();
#else
    return "C:";
#endif
  }

  testing_support::TempDir dir_;
};

#ifndef _WIN32
std::string At(int column, const std::string& text) {
  return std::string(static_cast<std::size_t>(column - 1), ' ') + text;
}
#endif

const chr::CharRecord kA{65, 500, {2, 0x14, 1, 0x40, 0}};

// ---- FNTLINE ----

TEST_F(AdjustProgram, FntlineRebuildsEveryLineFeedAndCopiesTheRest) {
  Bytes before = FontBytes({FontHeader(),
                            kA,
                            {10, 0, {2, 8, 0, 246, 0}},
                            {32, 1000, {2, 8, 10, 0, 0}},
                            {10, 7, {2, 9, 0, 251, 0, 251, 0, 0, 0}}});
  testing_support::ProgramResult r;
  Bytes after = RunOnFont("FNTLINE", before, "0.5\n", &r);
  EXPECT_EQ(
      after,
      FontBytes(
          {FontHeader(), kA, {10, 0, {2, 8, 0, 241, 0}}, {32, 1000, {2, 8, 10, 0, 0}}, {10, 7, {2, 8, 0, 241, 0}}}));
  EXPECT_NE(r.out.find("FNTLINE 2"), std::string::npos);
  EXPECT_NE(r.out.find("FNTLINE 7"), std::string::npos);
  EXPECT_EQ(r.err, "");
}

TEST_F(AdjustProgram, FntlineKeepsAFirstRecordThatIsALineFeed) {
  Bytes before = FontBytes({{10, 0, {2, 8, 0, 246, 0}}, {10, 0, {2, 8, 0, 246, 0}}});
  EXPECT_EQ(RunOnFont("FNTLINE", before, "1\n"), FontBytes({{10, 0, {2, 8, 0, 246, 0}}, {10, 0, {2, 8, 0, 236, 0}}}));
}

TEST_F(AdjustProgram, FontsWithNothingToChangeComeOutEqual) {
  for (const Bytes& font : {FontBytes({}), FontBytes({FontHeader()}), FontBytes({FontHeader(), kA})}) {
    EXPECT_EQ(RunOnFont("FNTLINE", font, "0.5\n"), font);
  }
  EXPECT_EQ(RunOnFont("FNTSPACE", FontBytes({FontHeader()}), "3\n"), FontBytes({FontHeader()}));
}

// Every refusal leaves the font byte for byte as it was and no temporary file behind.
TEST_F(AdjustProgram, RefusalsLeaveTheFontAlone) {
  Bytes font = FontBytes({FontHeader(), kA, {10, 0, {2, 8, 0, 246, 0}}});
  Bytes notAFont = font;
  notAFont[0] = 'z';
  Bytes cutOff(font.begin(), font.end() - 1);
  Bytes cutInHeader(font.begin(), font.begin() + 36);
  Bytes tooLong = FontBytes({FontHeader(), {65, 0, Bytes(3001, 0x14)}});
  Bytes shortSignature(font.begin(), font.begin() + 20);
  struct Case {
    const char* program;
    Bytes font;
    std::string input;
    std::string message;  // empty: none
    int exitCode;
  } cases[] = {
      {"FNTLINE", font, "1.5 x\n", "FNTLINE 12", 10},
      {"FNTLINE", font, "", "", 1},  // the input ends at the prompt (Ctrl-D)
      {"FNTLINE", notAFont, "1\n", "FNTLINE 14", 11},
      {"FNTLINE", shortSignature, "1\n", "FNTLINE 14", 11},
      {"FNTLINE", cutOff, "1\n", "Zeichensatz endet mitten in Zeichen 10 - nicht geaendert", 12},
      {"FNTLINE", cutInHeader, "1\n", "Zeichensatz endet mitten in Zeichen 0 - nicht geaendert", 12},
      {"FNTLINE", tooLong, "1\n", "Zeichen 65 zu lang (ueber 3000 Bytes) - Zeichensatz nicht geaendert", 12},
      {"FNTLINE", FontBytes({FontHeader(), {10, 0, {4, 255, 8, 0, 129, 0}}}), "0.5\n",
       "Zeilenabstand ueber 32767 - Zeichensatz nicht geaendert", 12},
      {"FNTLINE", FontBytes({FontHeader(), {10, 0, {3, 0, 8, 0, 129, 0}}}), "0.5\n",
       "Zeilenvorschub teilt durch 0 - Zeichensatz nicht geaendert", 12},
      {"FNTSPACE", font, "0\n", "FNTSPACE 6", 10},
      {"FNTSPACE", font, "16\n", "FNTSPACE 6", 10},
      {"FNTSPACE", font, "-1\n", "FNTSPACE 6", 10},
      {"FNTSPACE", font, "70000\n", "FNTSPACE 6", 10},
      {"FNTSPACE", font, "abc\n", "FNTSPACE 6", 10},
      {"FNTSPACE", font, "\n", "FNTSPACE 6", 10},
      {"FNTSPACE", notAFont, "3\n", "FNTSPACE 14", 11},
      {"FNTSPACE", cutOff, "3\n", "Zeichensatz endet mitten in Zeichen 10 - nicht geaendert", 12},
      {"FNTSPACE", tooLong, "3\n", "Zeichen 65 zu lang (ueber 3000 Bytes) - Zeichensatz nicht geaendert", 12},
      {"FNTSPACE", FontBytes({FontHeader(), kA, {66, 0, {}}}), "3\n",
       "Zeichen 66 ohne Formbytes - Zeichensatz nicht geaendert", 12},
      {"FNTSPACE", FontBytes({FontHeader(), kA, {66, 0, Bytes(2999, 0x14)}}), "1\n",
       "Zeichen 66 zu lang (ueber 2998 Bytes) - Zeichensatz nicht geaendert", 12},
      {"FNTSPACE", FontBytes({FontHeader(), kA, {66, 32500, {0}}}), "3\n",
       "Zeichen 66: Breite ueber 32767 - Zeichensatz nicht geaendert", 12},
      {"FNTSIZE", notAFont, "10\n15\n", "FNTSIZE 13", 11},
      {"FNTSIZE", font, "x\n15\n", "FNTSIZE 12", 10},
      {"FNTSIZE", font, "10\n15 5\n", "FNTSIZE 12", 10},
      {"FNTSIZE", font, "0\n15\n", "Erster Wert 0 nicht erlaubt - Zeichensatz nicht geaendert", 10},
      {"FNTSIZE", font, "1\n13\n", "Groesse ausserhalb 0 bis 255 - Zeichensatz nicht geaendert", 10},
      {"FNTSIZE", font, "1\n-1\n", "Groesse ausserhalb 0 bis 255 - Zeichensatz nicht geaendert", 10},
      {"FNTSIZE", Bytes(font.begin(), font.begin() + 40), "1\n1\n",
       "Zeichensatz zu kurz (unter 41 Bytes) - nicht geaendert", 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " answering " + c.input);
    testing_support::ProgramResult r;
    EXPECT_EQ(RunOnFont(c.program, c.font, c.input, &r, c.exitCode), c.font);
    if (!c.message.empty())
      EXPECT_NE(r.out.find("\n" + c.message + "\n"), std::string::npos) << r.out;  // on a line of its own
    EXPECT_EQ(r.err, "");
  }
}

// ---- the frame: names, temporary file, start-up ----

TEST_F(AdjustProgram, FontNamesAndTemporaryNames) {
  Bytes font = FontBytes({FontHeader(), kA});
  WriteBytes(dir_ / "ROMAN.chr", font);
  auto r = Run("FNTSIZE", {"ROMAN"}, "1\n1\n");  // ".chr" is added to a name without a dot
  EXPECT_EQ(ReadBytes(dir_ / "ROMAN.chr"), font);
  EXPECT_EQ(r.out.find("FNTSIZE 3"), std::string::npos) << r.out;

  // ROMAN.SHX is opened as it is, and its temporary file is ROMAN.tmp: a folder of that name
  // makes the creation fail and shows the name.
  WriteBytes(dir_ / "ROMAN.SHX", font);
  fs::create_directory(dir_ / "ROMAN.tmp");
  r = Run("FNTLINE", {"ROMAN.SHX"}, "1\n");
  EXPECT_NE(r.out.find("\nFNTLINE 5(ROMAN.tmp)FNTLINE 6\n"), std::string::npos) << r.out;
  r = Run("FNTSPACE", {"ROMAN.SHX"}, "1\n");
  EXPECT_NE(r.out.find("\nFNTSPACE 4 (ROMAN.tmp)\n"), std::string::npos) << r.out;
  EXPECT_EQ(ReadBytes(dir_ / "ROMAN.SHX"), font);

  // Only the font's own name counts, not a "." in a folder's name; DOS separators work on POSIX
  // too. C:\FONTS.V2\ROMAN is ROMAN.chr in that folder, with ROMAN.tmp beside it.
  fs::create_directories(DosRoot() / "FONTS.V2");
  WriteBytes(DosRoot() / "FONTS.V2" / "ROMAN.chr", FontBytes({FontHeader(), kA}));
  WriteText(DosRoot() / "FONTS.tmp", "someone else's file");
  r = Run("FNTSPACE", {DosDrive() + "\\FONTS.V2\\ROMAN"}, "2\n");
  EXPECT_EQ(ReadBytes(DosRoot() / "FONTS.V2" / "ROMAN.chr"),
            FontBytes({FontHeader(), {65, 700, {2, 0x14, 1, 0x40, 2, 0x20, 0}}}));
  EXPECT_EQ(testing_support::ReadText(DosRoot() / "FONTS.tmp"), "someone else's file");
  EXPECT_FALSE(fs::exists(DosRoot() / "FONTS.V2" / "ROMAN.tmp"));
  fs::create_directory(DosRoot() / "FONTS.V2" / "ROMAN.tmp");
  r = Run("FNTLINE", {DosDrive() + "\\FONTS.V2\\ROMAN"}, "1\n");
  EXPECT_NE(r.out.find("\nFNTLINE 5(" + DosDrive() + "\\FONTS.V2\\ROMAN.tmp)FNTLINE 6\n"), std::string::npos) << r.out;

  // A font whose temporary name is its own name is not emptied by creating the temporary file.
  WriteBytes(dir_ / "LAST.tmp", font);
  r = Run("FNTSPACE", {"LAST.tmp"}, "2\n");
  EXPECT_NE(r.out.find("FNTSPACE 4 (LAST.tmp)"), std::string::npos) << r.out;
  EXPECT_EQ(ReadBytes(dir_ / "LAST.tmp"), font);
}

TEST_F(AdjustProgram, MissingFontIsNamed) {
  struct Case {
    const char* program;
    std::string complaint;
  } cases[] = {
      {"FNTLINE", "\nFNTLINE 4(NONE.chr)\n"},
      {"FNTSPACE", "\nFNTSPACE 3 (NONE.chr)\n"},
      {"FNTSIZE", "\nFNTSIZE 3 (NONE.chr)\n"},
  };
  for (const auto& c : cases) {
    auto r = Run(c.program, {"NONE"}, "1\n1\n");
    EXPECT_EQ(r.exitCode, 9);
    EXPECT_NE(r.out.find(c.complaint), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir_ / "NONE.tmp"));
  }
}

TEST_F(AdjustProgram, StartUpComplaints) {
  WriteBytes(dir_ / "FONT.chr", FontBytes({FontHeader()}));
  for (const char* program : {"FNTLINE", "FNTSPACE", "FNTSIZE"}) {
    auto unset = testing_support::Run({.program = program,
                                       .args = {"FONT"},
                                       .input = "1\n",
                                       .workDir = dir_.path(),
                                       .env = {},
                                       .unsetEnv = {"MORVIA"}});
    EXPECT_EQ(unset.exitCode, 8);
    EXPECT_EQ(unset.out, "SET MORVIA ???\n");
    auto noConfig = testing_support::Run({.program = program,
                                          .args = {"FONT"},
                                          .input = "1\n",
                                          .workDir = dir_.path(),
                                          .env = {{"MORVIA", DosDrive() + "\\CAD"}},
                                          .unsetEnv = {}});
    EXPECT_EQ(noConfig.exitCode, 8);
    EXPECT_EQ(noConfig.out, "ZORV.CFG nicht gefunden\n");
  }
  // MORVIA as DOS writes it: C:\CAD with a ZORV.CFG but no message files. The tool goes on and
  // shows the complaint in place of every message.
  fs::create_directories(DosRoot() / "CAD");
  WriteText(DosRoot() / "CAD" / "ZORV.CFG", "PATHLANGUAGE=DEU\r\n");
  auto r = testing_support::Run({.program = "FNTSIZE",
                                 .args = {"FONT"},
                                 .input = "1\n2\n",
                                 .workDir = dir_.path(),
                                 .env = {{"MORVIA", DosDrive() + "\\CAD"}},
                                 .unsetEnv = {}});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("*** " + DosDrive() + "\\CAD\\DEU\\FNTSIZE.MSG NICHT GEFUNDEN ***"), std::string::npos) << r.out;
  EXPECT_EQ(ReadBytes(dir_ / "FONT.chr"), FontBytes({FontHeader(40, 14)}));
}

#ifndef _WIN32
// While it lives, files written by this process and the programs it starts cannot grow past
// `bytes`: a write beyond fails (EFBIG) instead of raising SIGXFSZ, whose ignored disposition the
// programs inherit.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    savedHandler_ = signal(SIGXFSZ, SIG_IGN);
    ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, savedHandler_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  void (*savedHandler_)(int) = SIG_DFL;
  bool ok_ = false;
};

// A write failure in the middle of the copy is a run-time error on a line of its own; the font
// stays as it was, and no temporary file is left.
TEST_F(AdjustProgram, WriteFailureIsARuntimeErrorAndTheFontSurvives) {
  Bytes font = FontBytes({FontHeader(), kA, {66, 0, Bytes(2000, 0x14)}, {67, 0, {0}}});
  for (const char* program : {"FNTSPACE", "FNTLINE"}) {
    SCOPED_TRACE(program);
    WriteBytes(dir_ / "FONT.chr", font);
    testing_support::ProgramResult r;
    testing_support::VirtualScreen screen;
    {
      FileSizeLimit limit(1024);  // the copy needs more than 2000 bytes
      ASSERT_TRUE(limit.ok());
      r = Run(program, {"FONT"}, "2\n");
      const std::string prompt = std::string(program) == "FNTSPACE" ? "FNTSPACE 5" : "FNTLINE 2";
      screen = OnScreen(program, {"FONT"}, {{prompt, "2\r"}}, 101);
    }
    EXPECT_EQ(r.exitCode, 101);
    EXPECT_EQ(r.err, "Runtime error 101: disk write error (FONT.tmp)\n");
    EXPECT_TRUE(r.out.ends_with("\n")) << r.out;
    EXPECT_EQ(ReadBytes(dir_ / "FONT.chr"), font);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "FONT.tmp")));
    // On a terminal the report shares the screen: it starts a row of its own below the progress.
    SCOPED_TRACE(screen.Dump());
    const std::string label = std::string(program) + " 7";
    EXPECT_EQ(screen.Row(12), label + At(24 - static_cast<int>(label.size()), "67"));
    EXPECT_EQ(screen.Row(13), "Runtime error 101: disk write error (FONT.tmp)");
  }
}

// A temporary name that is a link (to anything) is never written through: refused, and left alone.
TEST_F(AdjustProgram, ALinkUnderTheTemporaryNameIsRefused) {
  Bytes font = FontBytes({FontHeader(), kA});
  WriteBytes(dir_ / "FONT.chr", font);
  WriteText(dir_ / "elsewhere.txt", "not yours");
  fs::create_symlink("elsewhere.txt", dir_ / "FONT.tmp");
  auto r = Run("FNTSPACE", {"FONT"}, "2\n");
  EXPECT_EQ(r.exitCode, ExitCode(ToolExit::kNoTempFont));
  EXPECT_NE(r.out.find("\nFNTSPACE 4 (FONT.tmp)\n"), std::string::npos) << r.out;
  EXPECT_EQ(ReadBytes(dir_ / "FONT.chr"), font);
  EXPECT_TRUE(fs::is_symlink(dir_ / "FONT.tmp"));
  EXPECT_EQ(testing_support::ReadText(dir_ / "elsewhere.txt"), "not yours");
}
#endif

// ---- FNTSPACE ----

TEST_F(AdjustProgram, FntspaceWidensAllButLineFeedAnd128) {
  Bytes before =
      FontBytes({FontHeader(), kA, {10, 0, {2, 8, 0, 246, 0}}, {128, 300, {1, 0x40, 0}}, {66, -150, {0x40}}});
  testing_support::ProgramResult r;
  EXPECT_EQ(RunOnFont("FNTSPACE", before, "3\n", &r), FontBytes({FontHeader(),
                                                                 {65, 800, {2, 0x14, 1, 0x40, 2, 0x30, 0}},
                                                                 {10, 0, {2, 8, 0, 246, 0}},
                                                                 {128, 300, {1, 0x40, 0}},
                                                                 {66, 150, {2, 0x30, 0}}}));
  // The name came from the command line: the prompt still stands on a line of its own, and the
  // transcript's last line (the progress display) is ended.
  EXPECT_NE(r.out.find("FNTSPACE 11FNTSPACE 12\nFNTSPACE 53\n"), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("66  \n")) << r.out;

  Bytes once = FontBytes({FontHeader(), {65, 500, {1, 0x40, 0}}});
  EXPECT_EQ(RunOnFont("FNTSPACE", RunOnFont("FNTSPACE", once, "3\n"), "3\n"),
            FontBytes({FontHeader(), {65, 1100, {1, 0x40, 2, 0x30, 2, 0x30, 0}}}));
  EXPECT_EQ(RunOnFont("FNTSPACE", once, " $F\n"), FontBytes({FontHeader(), {65, 2000, {1, 0x40, 2, 0xF0, 0}}}));
}

TEST_F(AdjustProgram, FntspaceAsksForTheName) {
  WriteBytes(dir_ / "FONT.chr", FontBytes({FontHeader(), kA}));
  auto r = Run("FNTSPACE", {}, "FONT\n1\n");
  EXPECT_EQ(ReadBytes(dir_ / "FONT.chr"), FontBytes({FontHeader(), {65, 600, {2, 0x14, 1, 0x40, 2, 0x10, 0}}}));
  // Two line breaks after the title, then the prompt with the typed name, then the spacing prompt.
  EXPECT_NE(r.out.find("FNTSPACE 12\n\nFNTSPACE 2FONT\nFNTSPACE 51\n"), std::string::npos) << r.out;
}

// ---- FNTSIZE ----

TEST_F(AdjustProgram, FntsizeScalesTheTwoSizeBytesInPlace) {
  struct Case {
    std::uint8_t ascent, descent;
    std::string answers;
    std::uint8_t newAscent, newDescent;
  } cases[] = {
      {10, 4, "10\n15\n", 15, 6},       {5, 3, "2\n1\n", 2, 2},       {100, 27, "100\n150\n", 150, 40},
      {100, 27, "2.5\n2.5\n", 100, 27}, {10, 4, "1E1\n2e1\n", 20, 8}, {10, 4, "  .5\n1.\n", 20, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    Bytes before = FontBytes({FontHeader(c.ascent, c.descent), kA});
    Bytes expected = before;
    expected[chr::kAscentOffset] = c.newAscent;
    expected[chr::kDescentOffset] = c.newDescent;
    EXPECT_EQ(RunOnFont("FNTSIZE", before, c.answers), expected);
  }
  // The bytes at 39 and 40 are scaled whatever the first record is.
  Bytes odd = FontBytes({{65, 0, {10, 4}}});
  Bytes expected = odd;
  expected[39] = 20;
  expected[40] = 8;
  EXPECT_EQ(RunOnFont("FNTSIZE", odd, "1\n2\n"), expected);
}

TEST_F(AdjustProgram, FntsizeDialogue) {
  WriteBytes(dir_ / "FONT.chr", FontBytes({FontHeader()}));
  auto r = Run("FNTSIZE", {"FONT"}, "1\n1\n");
  // Two line breaks always, then the questions (from row 7 on a screen; a transcript only breaks
  // the line).
  EXPECT_NE(r.out.find("FNTSIZE 11\n\nFNTSIZE 51\nFNTSIZE 61\n"), std::string::npos) << r.out;
  Bytes notAFont = FontBytes({FontHeader()});
  notAFont[16] = 'E';
  WriteBytes(dir_ / "FONT.chr", notAFont);
  r = Run("FNTSIZE", {"FONT"}, "1\n1\n");  // refused before any value is asked for
  EXPECT_EQ(r.out.find("FNTSIZE 5"), std::string::npos) << r.out;
  EXPECT_EQ(ReadBytes(dir_ / "FONT.chr"), notAFont);
}

// ---- the screen, on a terminal ----
// (Pseudo-terminals are POSIX; on Windows the console is tested through its own unit tests.)
#ifndef _WIN32

TEST_F(AdjustProgram, FntspaceScreen) {
  WriteBytes(dir_ / "FONT.chr", FontBytes({FontHeader(), {200, 0, {0}}, kA}));
  auto screen = OnScreen("FNTSPACE", {}, {{"FNTSPACE 2", "FONT\r"}, {"FNTSPACE 5", "2\r"}});
  SCOPED_TRACE(screen.Dump());
  EXPECT_EQ(screen.Row(1), At(35, "FNTSPACE 8"));             // 10 characters
  EXPECT_EQ(screen.Row(2), At(30, "FNTSPACE 9FNTSPACE 10"));  // 21: 40 - 10 (10.5 to even)
  EXPECT_EQ(screen.Row(3), At(29, "FNTSPACE 11FNTSPACE 12"));
  EXPECT_EQ(screen.Row(4), "");
  EXPECT_EQ(screen.Row(5), "FNTSPACE 2FONT");
  EXPECT_EQ(screen.Row(6), "FNTSPACE 52");
  // The label at column 1 of row 12, the last code at column 24: its two blanks wipe out what
  // was left of the longer code before it.
  EXPECT_EQ(screen.Row(12), "FNTSPACE 7" + At(24 - 10, "65"));
  EXPECT_EQ(ReadBytes(dir_ / "FONT.chr"),
            FontBytes({FontHeader(), {200, 200, {2, 0x20, 0}}, {65, 700, {2, 0x14, 1, 0x40, 2, 0x20, 0}}}));
}

TEST_F(AdjustProgram, FntlineAndFntsizeScreens) {
  WriteBytes(dir_ / "FONT.chr", FontBytes({FontHeader(), {10, 0, {2, 8, 0, 246, 0}}}));
  auto line = OnScreen("FNTLINE", {"FONT"}, {{"FNTLINE 2", "0.5\r"}});
  SCOPED_TRACE(line.Dump());
  EXPECT_EQ(line.Row(1), At(36, "FNTLINE 8"));            // 9 characters: 40 - 4 (4.5 to even)
  EXPECT_EQ(line.Row(2), At(30, "FNTLINE 9FNTLINE 13"));  // 19: 40 - 10 (9.5 to even)
  EXPECT_EQ(line.Row(3), At(30, "FNTLINE 10FNTLINE 11"));
  EXPECT_EQ(line.Row(5), "FNTLINE 20.5");
  EXPECT_EQ(line.Row(12), "FNTLINE 7" + At(24 - 9, "10"));

  auto size = OnScreen("FNTSIZE", {}, {{"FNTSIZE 2", "FONT\r"}, {"FNTSIZE 5", "2\r"}, {"FNTSIZE 6", "3\r"}});
  SCOPED_TRACE(size.Dump());
  EXPECT_EQ(size.Row(1), At(36, "FNTSIZE 7"));
  EXPECT_EQ(size.Row(5), "FNTSIZE 2FONT");
  EXPECT_EQ(size.Row(6), "");
  EXPECT_EQ(size.Row(7), "FNTSIZE 52");
  EXPECT_EQ(size.Row(8), "FNTSIZE 63");
  EXPECT_EQ(ReadBytes(dir_ / "FONT.chr"), FontBytes({FontHeader(30, 10), {10, 0, {2, 8, 0, 241, 0}}}));
}

#endif

// ---- the temporary file: where it lies, who holds it, when it exists ----

// Dotted folders: the temporary file lies beside the font, and nothing outside its folder is touched,
// also when the run is refused.
TEST_F(AdjustProgram, DotsInFolderNamesDoNotMoveTheTemporaryFile) {
  const Bytes font = FontBytes({FontHeader(), kA});
  const Bytes widened = FontBytes({FontHeader(), {65, 700, {2, 0x14, 1, 0x40, 2, 0x20, 0}}});
  fs::create_directories(dir_ / "clob" / "my.fonts");
  WriteBytes(dir_ / "clob" / "my.fonts" / "F.chr", font);
  WriteText(dir_ / "clob" / "my.tmp", "unrelated");
  for (const char* answer : {"0\n", "2\n"}) {  // refused, then done
    auto r = Run("FNTSPACE", {"clob/my.fonts/F.chr"}, answer);
    EXPECT_EQ(r.exitCode, ExitCode(answer[0] == '0' ? ToolExit::kValueRefused : ToolExit::kDone)) << r.err;
    EXPECT_EQ(testing_support::ReadText(dir_ / "clob" / "my.tmp"), "unrelated");
  }
  EXPECT_EQ(ReadBytes(dir_ / "clob" / "my.fonts" / "F.chr"), widened);
  EXPECT_FALSE(fs::exists(dir_ / "clob" / "my.fonts" / "F.tmp"));

  // "../sub/F.chr" from a sibling folder: nothing is written in the current folder.
  fs::create_directories(dir_ / "work");
  fs::create_directories(dir_ / "sub");
  WriteBytes(dir_ / "sub" / "F.chr", font);
  auto r = testing_support::Run({.program = "FNTSPACE",
                                 .args = {"../sub/F.chr"},
                                 .input = "2\n",
                                 .workDir = dir_ / "work",
                                 .env = {{"MORVIA", (dir_ / "CAD").string()}},
                                 .unsetEnv = {}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadBytes(dir_ / "sub" / "F.chr"), widened);
  EXPECT_TRUE(fs::is_empty(dir_ / "work"));
  EXPECT_FALSE(fs::exists(dir_ / "sub" / "F.tmp"));
}

// ROMAN.chr and ROMAN.OLD.chr share the temporary name ROMAN.tmp. While one run holds it, a run on
// the other font is refused and touches neither the font nor the held file.
TEST_F(AdjustProgram, ATemporaryFileHeldByAnotherRunIsLeftAlone) {
  const Bytes font = FontBytes({FontHeader(), kA, {10, 0, {2, 8, 0, 246, 0}}});
  WriteBytes(dir_ / "ROMAN.chr", font);
  WriteBytes(dir_ / "ROMAN.OLD.chr", font);
  {
    dos::ReplacingFile other((dir_ / "ROMAN.OLD.chr").string(), (dir_ / "ROMAN.tmp").string());
    other.writer().Write(std::string_view("half a font"));
    other.writer().Flush();
    struct Case {
      const char* program;
      std::string complaint;
    } cases[] = {
        {"FNTSPACE", "\nFNTSPACE 4 (ROMAN.tmp)\n"},
        {"FNTLINE", "\nFNTLINE 5(ROMAN.tmp)FNTLINE 6\n"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.program);
      auto r = Run(c.program, {"ROMAN"}, "2\n");
      EXPECT_EQ(r.exitCode, ExitCode(ToolExit::kNoTempFont)) << r.err;
      EXPECT_NE(
          r.out.find(c.complaint + std::string(BuiltInText(ToolText::kTempInUse, settings::Language::kGerman)) + "\n"),
          std::string::npos)
          << r.out;
      EXPECT_EQ(ReadBytes(dir_ / "ROMAN.chr"), font);
#ifndef _WIN32  // (Windows holds the file shut to readers too)
      EXPECT_EQ(testing_support::ReadText(dir_ / "ROMAN.tmp"), "half a font");
#endif
    }
    other.Discard();
  }
  // A file of that name that nobody holds (left by a run that was killed) is taken over.
  WriteText(dir_ / "ROMAN.tmp", "left behind");
  auto r = Run("FNTLINE", {"ROMAN"}, "1\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadBytes(dir_ / "ROMAN.chr"), FontBytes({FontHeader(), kA, {10, 0, {2, 8, 0, 236, 0}}}));
  EXPECT_FALSE(fs::exists(dir_ / "ROMAN.tmp"));
}

#ifndef _WIN32
// A font reached through a link is replaced at the link's target, beside which the temporary file
// lies; the link stays a link, and the font keeps the permission bits its owner gave it.
TEST_F(AdjustProgram, ALinkedFontIsReplacedAtItsTargetKeepingItsMode) {
  fs::create_directories(dir_ / "real");
  WriteBytes(dir_ / "real" / "F.chr", FontBytes({FontHeader(), kA}));
  fs::permissions(dir_ / "real" / "F.chr", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("real/F.chr", dir_ / "L.chr");
  auto r = Run("FNTSPACE", {"L"}, "2\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir_ / "L.chr"));
  EXPECT_EQ(fs::read_symlink(dir_ / "L.chr"), "real/F.chr");
  EXPECT_EQ(ReadBytes(dir_ / "real" / "F.chr"), FontBytes({FontHeader(), {65, 700, {2, 0x14, 1, 0x40, 2, 0x20, 0}}}));
  EXPECT_EQ(fs::status(dir_ / "real" / "F.chr").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(fs::exists(dir_ / "real" / "F.tmp"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "L.tmp")));

  // The temporary name comes from the real font: a held real/F.tmp refuses the run through the link.
  dos::ReplacingFile other((dir_ / "real" / "F.chr").string(), (dir_ / "real" / "F.tmp").string());
  r = Run("FNTLINE", {"L.chr"}, "1\n");
  EXPECT_NE(r.out.find("real/F.tmp)FNTLINE 6\n" +
                       std::string(BuiltInText(ToolText::kTempInUse, settings::Language::kGerman))),
            std::string::npos)
      << r.out;
}

extern "C" char** environ;

// A run of a tool that waits for its answers while the test looks at the disk.
class HeldRun {
 public:
  HeldRun(const std::string& program, const std::vector<std::string>& args, const fs::path& workDir,
          const std::string& morvia) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    std::string exe = testing_support::ProgramPath(program).string();
    std::vector<std::string> argStore{exe};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore{"MORVIA=" + morvia};
    for (char** e = environ; *e; ++e) {
      if (std::string_view(*e).starts_with("MORVIA=")) continue;
      envStore.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
  }
  ~HeldRun() { Finish(); }

  // Reads the program's output until it holds `text`; false when it did not come in time.
  bool WaitFor(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char buf[4096];
    while (output.find(text) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd fd{out_, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
      ssize_t n = read(out_, buf, sizeof buf);
      if (n <= 0) return false;
      output.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }
  void Type(const std::string& text) { (void)!write(in_, text.data(), text.size()); }
  // Ends the input, waits for the program to end and returns its exit code.
  int Finish() {
    if (pid_ <= 0) return -1;
    close(in_);
    char buf[4096];
    ssize_t n;
    while ((n = read(out_, buf, sizeof buf)) > 0) output.append(buf, static_cast<std::size_t>(n));
    close(out_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string output;

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
};

// No temporary file exists while a tool waits for its value (a Ctrl-C there leaves nothing), nor
// after a refused answer; it appears only for the copy.
TEST_F(AdjustProgram, NoTemporaryFileWhileWaitingForTheValue) {
  const Bytes font = FontBytes({FontHeader(), kA, {10, 0, {2, 8, 0, 246, 0}}});
  struct Case {
    const char* program;
    const char* prompt;
    const char* answer;
    bool changes;
  } cases[] = {
      {"FNTSPACE", "FNTSPACE 5", "2\n", true},
      {"FNTSPACE", "FNTSPACE 5", "16\n", false},
      {"FNTLINE", "FNTLINE 2", "0.5\n", true},
      {"FNTLINE", "FNTLINE 2", "x\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " answering " + c.answer);
    WriteBytes(dir_ / "FONT.chr", font);
    HeldRun run(c.program, {"FONT"}, dir_.path(), (dir_ / "CAD").string());
    ASSERT_TRUE(run.WaitFor(c.prompt)) << run.output;
    EXPECT_FALSE(fs::exists(dir_ / "FONT.tmp"));
    run.Type(c.answer);
    EXPECT_EQ(run.Finish(), ExitCode(c.changes ? ToolExit::kDone : ToolExit::kValueRefused)) << run.output;
    EXPECT_FALSE(fs::exists(dir_ / "FONT.tmp"));
    EXPECT_EQ(ReadBytes(dir_ / "FONT.chr") != font, c.changes);
  }
}
#endif

// ---- what a person sees ----

TEST_F(AdjustProgram, BlanksAroundATypedNumber) {
  EXPECT_EQ(RunOnFont("FNTSPACE", FontBytes({FontHeader(), kA}), " 3 \n"),
            FontBytes({FontHeader(), {65, 800, {2, 0x14, 1, 0x40, 2, 0x30, 0}}}));
  EXPECT_EQ(RunOnFont("FNTLINE", FontBytes({FontHeader(), {10, 0, {2, 8, 0, 246, 0}}}), "0.5  \n"),
            FontBytes({FontHeader(), {10, 0, {2, 8, 0, 241, 0}}}));
  Bytes sized = FontBytes({FontHeader(10, 4)});
  sized[chr::kAscentOffset] = 15;
  sized[chr::kDescentOffset] = 6;
  EXPECT_EQ(RunOnFont("FNTSIZE", FontBytes({FontHeader(10, 4)}), " 10 \n15 \n"), sized);
}

// The texts no message number covers come in the installation's language: the language folder's own
// wording in FNTTOOLS.MSG where it has one, else the tools' own English or German.
TEST_F(AdjustProgram, AddedTextsSpeakTheInstallationsLanguage) {
  const Bytes font = FontBytes({FontHeader(), kA});
  struct Case {
    const char* folder;
    std::string fntTools;  // FNTTOOLS.MSG in the language folder; none when empty
    std::string zeroFirst;
    std::string cutOff;
  } cases[] = {
      {"ENG", "", "First value 0 not allowed - font left unchanged",
       "Font ends inside character 65 - font left unchanged"},
      {"DEU", "", "Erster Wert 0 nicht erlaubt - Zeichensatz nicht geaendert",
       "Zeichensatz endet mitten in Zeichen 65 - nicht geaendert"},
      // A folder of no known language: its own wording where it has one, the German otherwise.
      {"FRA", MessageFile({"Fin dans le caractere %1", ""}),
       "Erster Wert 0 nicht erlaubt - Zeichensatz nicht geaendert", "Fin dans le caractere 65"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    fs::create_directories(dir_ / "CAD" / c.folder);
    WriteText(dir_ / "CAD" / "ZORV.CFG", std::string("PATHLANGUAGE=") + c.folder + "\r\n");
    for (const char* key : {"FNTSPACE", "FNTSIZE"}) {
      WriteText(dir_ / "CAD" / c.folder / (std::string(key) + ".MSG"), NumberedMessages(key));
    }
    if (!c.fntTools.empty()) WriteText(dir_ / "CAD" / c.folder / "FNTTOOLS.MSG", c.fntTools);
    testing_support::ProgramResult r;
    RunOnFont("FNTSIZE", font, "0\n15\n", &r, ExitCode(ToolExit::kValueRefused));
    EXPECT_NE(r.out.find("\n" + c.zeroFirst + "\n"), std::string::npos) << r.out;
    RunOnFont("FNTSPACE", Bytes(font.begin(), font.end() - 1), "3\n", &r, ExitCode(ToolExit::kFontRefused));
    EXPECT_NE(r.out.find("\n" + c.cutOff + "\n"), std::string::npos) << r.out;
  }
}

// Why a font cannot be opened follows the tool's complaint, on a line of its own.
TEST_F(AdjustProgram, AFontThatCannotBeOpenedIsRefusedWithTheReason) {
  fs::create_directories(dir_ / "CAD" / "ENG");
  WriteText(dir_ / "CAD" / "ZORV.CFG", "PATHLANGUAGE=ENG\r\n");
  for (const char* key : {"FNTLINE", "FNTSPACE", "FNTSIZE"}) {
    WriteText(dir_ / "CAD" / "ENG" / (std::string(key) + ".MSG"), NumberedMessages(key));
  }
  fs::create_directory(dir_ / "FOLDER.chr");
  struct Case {
    std::string name;
    std::string reason;
  } cases[] = {
      {"NONE", "(NONE.chr)\nThe file does not exist\n"},
      {"nofolder/NONE", "(nofolder/NONE.chr)\nThe folder does not exist\n"},
      {"FOLDER", "(FOLDER.chr)\nNot a regular file (a folder or a device)\n"},
  };
  for (const auto& c : cases) {
    for (const char* program : {"FNTLINE", "FNTSPACE", "FNTSIZE"}) {
      SCOPED_TRACE(std::string(program) + " " + c.name);
      auto r = Run(program, {c.name}, "1\n1\n");
      EXPECT_EQ(r.exitCode, ExitCode(ToolExit::kFontNotOpened));
      EXPECT_NE(r.out.find(c.reason), std::string::npos) << r.out;
    }
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "FOLDER.chr"));
#ifndef _WIN32
  // A FIFO is neither waited on nor replaced.
  ASSERT_EQ(mkfifo((dir_ / "PIPE.chr").c_str(), 0644), 0);
  auto r = Run("FNTSPACE", {"PIPE"}, "2\n");
  EXPECT_NE(r.out.find("(PIPE.chr)\nNot a regular file (a folder or a device)\n"), std::string::npos) << r.out;
  EXPECT_EQ(fs::status(dir_ / "PIPE.chr").type(), fs::file_type::fifo);
  EXPECT_FALSE(fs::exists(dir_ / "PIPE.tmp"));
  // Permissions do not stop root, and Wine maps a read-only file onto them.
  if (geteuid() == 0) return;
  WriteBytes(dir_ / "RO.chr", FontBytes({FontHeader()}));
  fs::permissions(dir_ / "RO.chr", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  auto ro = Run("FNTSIZE", {"RO"}, "1\n2\n");
  EXPECT_NE(ro.out.find("(RO.chr)\nAccess denied (read-only, or no permission)\n"), std::string::npos) << ro.out;
  fs::permissions(dir_ / "RO.chr", fs::perms::owner_write, fs::perm_options::add);
#endif
}

#ifndef _WIN32
// The name on the command line: the value prompt stands on its own row; the end of the input at
// the prompt puts the refusal on the next row; the shell's prompt comes after the last row.
TEST_F(AdjustProgram, ScreenRowsWithTheNameOnTheCommandLine) {
  WriteBytes(dir_ / "FONT.chr", FontBytes({FontHeader(), kA}));
  auto done = OnScreen("FNTSPACE", {"FONT"}, {{"FNTSPACE 5", "2\r"}});
  SCOPED_TRACE(done.Dump());
  EXPECT_EQ(done.Row(3), At(29, "FNTSPACE 11FNTSPACE 12"));
  EXPECT_EQ(done.Row(4), "FNTSPACE 52");
  EXPECT_EQ(done.Row(12), "FNTSPACE 7" + At(24 - 10, "65"));
  EXPECT_EQ(done.cursorRow(), 13);

  // Ctrl-D at the prompt ends the tool: no complaint, exit 1, the font untouched.
  auto ended = OnScreen("FNTSPACE", {"FONT"}, {{"FNTSPACE 5", "\x04"}}, ExitCode(ToolExit::kInputEnded));
  SCOPED_TRACE(ended.Dump());
  EXPECT_EQ(ended.Row(4), "FNTSPACE 5");
  EXPECT_EQ(ended.Row(5), "");
  auto line = OnScreen("FNTLINE", {"FONT"}, {{"FNTLINE 2", "\x04"}}, ExitCode(ToolExit::kInputEnded));
  SCOPED_TRACE(line.Dump());
  EXPECT_EQ(line.Row(5), "FNTLINE 2");
  EXPECT_EQ(line.Row(6), "");
  auto name = OnScreen("FNTSIZE", {}, {{"FNTSIZE 2", "\x04"}}, ExitCode(ToolExit::kInputEnded));
  SCOPED_TRACE(name.Dump());
  EXPECT_EQ(name.Dump().find("FNTSIZE 3"), std::string::npos) << "no complaint of a missing .chr";
  EXPECT_EQ(ReadBytes(dir_ / "FONT.chr"), FontBytes({FontHeader(), {65, 700, {2, 0x14, 1, 0x40, 2, 0x20, 0}}}));
}
#endif

// ---- the sample installation ----

// Every tool answers --help (and -h, /?) on standard output with exit 0, before any prompt or
// file: its command line and exit codes. A font literally named so is reached as ./--help.
TEST_F(AdjustProgram, EveryToolAnswersHelp) {
  for (const char* program : {"SHPCOMP", "FNTCONV", "FNTSPACE", "FNTLINE", "FNTSIZE"}) {
    for (const char* ask : {"--help", "-h", "/?"}) {
      SCOPED_TRACE(std::string(program) + " " + ask);
      auto r = testing_support::Run(
          {.program = program, .args = {ask}, .input = "", .workDir = dir_.path(), .env = {}, .unsetEnv = {"MORVIA"}});
      EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
      EXPECT_EQ(r.out.rfind(std::string("usage: ") + program, 0), 0u) << r.out;
      EXPECT_NE(r.out.find("Exit codes:"), std::string::npos) << r.out;
      EXPECT_EQ(r.err, "");
    }
  }
  const Bytes font = FontBytes({FontHeader(), kA});
  WriteBytes(dir_ / "--help.chr", font);
  auto r = Run("FNTSPACE", {"./--help"}, "2\n");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(ReadBytes(dir_ / "--help.chr"), font) << "the font named --help was not widened";
}

// The end of the input at a name prompt ends the tool, with nothing touched and no complaint.
TEST_F(AdjustProgram, CtrlDAtTheNamePromptEndsTheTool) {
  for (const char* program : {"SHPCOMP", "FNTSPACE", "FNTLINE", "FNTSIZE"}) {
    SCOPED_TRACE(program);
    auto r = Run(program, {}, "");
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_EQ(r.out.find(".chr"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(".shp"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }
}

TEST(SampleInstallation, EveryToolFindsItsMessages) {
  const fs::path install = fs::path(MORVIA_SOURCE_DIR) / "samples" / "install";
  testing_support::TempDir dir;
  WriteBytes(dir / "FONT.chr", FontBytes({FontHeader(), kA}));
  for (const char* program : {"FNTLINE", "FNTSPACE", "FNTSIZE"}) {
    auto r = testing_support::Run({.program = program,
                                   .args = {"FONT"},
                                   .input = "1\n1\n",
                                   .workDir = dir.path(),
                                   .env = {{"MORVIA", install.string()}},
                                   .unsetEnv = {}});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.find("***"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[1"), std::string::npos) << r.out;
  }
}

}  // namespace
}  // namespace adjust
