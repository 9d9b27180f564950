// FNTLINE, FNTSPACE and FNTSIZE on a disk in memory that fails where a real one can: a full disk,
// a failing flush or rename, a temporary name another run holds or that is no file of its own, a
// font that cannot be opened. Whatever fails, the font stays as it was, no temporary file stays
// behind and nothing is left open. (adjust_program_test.cpp runs the programs on the real disk.)
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fonttools/adjust/fntline.h"
#include "fonttools/adjust/fntsize.h"
#include "fonttools/adjust/tool_frame.h"
#include "fonttools/adjust/fntspace.h"
#include "fonttools/adjust/tool_texts.h"
#include "platform/dos/runtime_error.h"
#include "tests/support/adjust_fixtures.h"
#include "tests/support/fake_disk.h"
#include "tests/support/scripted_console.h"

namespace adjust {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::FontBytes;
using testing_support::FontHeader;

const chr::CharRecord kA{65, 500, {2, 0x14, 1, 0x40, 0}};
// kA widened by 2 units, as FNTSPACE 2 writes it.
const chr::CharRecord kAWidened{65, 700, {2, 0x14, 1, 0x40, 2, 0x20, 0}};

struct ToolRun {
  std::string screen;
  std::optional<dos::RuntimeError> error;  // what escaped the tool
};

// Where MORVIA says the installation is (on the fake disk only).
constexpr const char* kInstallation = "C:\\CAD";

class AdjustOnFakeDisk : public ::testing::Test {
 protected:
  // The installation lies on the same disk as the fonts, where MORVIA names it.
  void SetUp() override { testing_support::SetEnv("MORVIA", kInstallation); }
  void TearDown() override { testing_support::UnsetEnv("MORVIA"); }

  // Runs a tool on `disk` with the installation of this test, which is taken off the disk again
  // after the run (unchanged), so the test sees only the files it put there.
  static ToolRun Run(testing_support::FakeDisk& disk, const std::string& program, const std::vector<std::string>& args,
                     const std::string& answers, int exitCode = 0) {
    using Main = int (*)(const std::vector<std::string>&, dos::Console&, dos::Disk&);
    static const std::map<std::string, Main> kTools = {
        {"FNTLINE", &FntlineMain}, {"FNTSPACE", &FntspaceMain}, {"FNTSIZE", &FntsizeMain}};
    ToolRun run;
    std::map<std::string, Bytes> installation;
    for (const auto& [path, text] : testing_support::AdjustInstallation()) {
      std::string name = std::string(kInstallation) + "\\" + path;
      std::replace(name.begin(), name.end(), '/', '\\');
      installation[name] = Bytes(text.begin(), text.end());
    }
    disk.files.insert(installation.begin(), installation.end());
    const int openBefore = disk.openFiles();  // a temporary file the test holds as another run
    testing_support::ScriptedConsole console(answers);
    try {
      EXPECT_EQ(kTools.at(program)(args, console, disk), exitCode);
    } catch (const dos::RuntimeError& e) {
      run.error = e;
    }
    run.screen = console.transcript();
    for (const auto& [name, bytes] : installation) {
      EXPECT_EQ(disk.files.at(name), bytes);
      disk.files.erase(name);
    }
    EXPECT_EQ(disk.openFiles(), openBefore) << program << " left a file open";
    return run;
  }

  // The complaint about a temporary file that cannot be created, as each tool words it.
  static std::string TempComplaint(const std::string& program, const std::string& tempName) {
    return program == "FNTLINE" ? "\nFNTLINE 5(" + tempName + ")FNTLINE 6\n" : "\nFNTSPACE 4 (" + tempName + ")\n";
  }

  static std::string German(ToolText text) { return std::string(BuiltInText(text, settings::Language::kGerman)); }
};

// A font large enough that the copy reaches the disk before its end (the writer holds 64 KB).
Bytes LargeFont() {
  std::vector<chr::CharRecord> records{FontHeader()};
  for (std::uint8_t code = 32; code < 72; ++code) records.push_back({code, 0, Bytes(2000, 0x14)});
  records.push_back({10, 0, {2, 8, 0, 246, 0}});
  return FontBytes(records);
}

// The character codes of a font's records in file order; empty unless the whole font reads back.
std::vector<int> CharCodes(const Bytes& font) {
  auto in = dos::ByteReader::FromBytes(font);
  std::vector<int> codes;
  if (!chr::CheckSignature(in)) return {};
  chr::CharRecord record;
  chr::ReadResult r;
  while ((r = chr::ReadCharRecord(in, record, chr::kMaxReadShapeBytes)).status == chr::ReadStatus::kRecord) {
    codes.push_back(record.charCode);
  }
  return r.status == chr::ReadStatus::kEndOfFile ? codes : std::vector<int>{};
}

TEST_F(AdjustOnFakeDisk, WriteFailuresLeaveTheFontAsItWas) {
  const Bytes small = FontBytes({FontHeader(), kA, {10, 0, {2, 8, 0, 246, 0}}});
  struct Case {
    const char* what;
    Bytes font;
    std::function<void(testing_support::FakeDisk&)> fail;
    int code;
    const char* file;
  } cases[] = {
      {"disk full during the copy", LargeFont(), [](auto& d) { d.freeBytes = 1024; }, dos::kWriteError, "FONT.tmp"},
      {"disk full at the last block", small, [](auto& d) { d.freeBytes = 20; }, dos::kWriteError, "FONT.tmp"},
      {"flush fails", small, [](auto& d) { d.flushFails = true; }, dos::kWriteError, "FONT.tmp"},
      {"rename fails", small, [](auto& d) { d.replaceFails = true; }, dos::kAccessDenied, "FONT.chr"},
  };
  for (const auto& c : cases) {
    for (const char* program : {"FNTSPACE", "FNTLINE"}) {
      SCOPED_TRACE(std::string(program) + ": " + c.what);
      testing_support::FakeDisk disk;
      disk.files["FONT.chr"] = c.font;
      c.fail(disk);
      ToolRun run = Run(disk, program, {"FONT"}, "2\n");
      ASSERT_TRUE(run.error) << run.screen;
      EXPECT_EQ(run.error->code(), c.code);
      EXPECT_EQ(run.error->file(), c.file);
      EXPECT_EQ(disk.files.at("FONT.chr"), c.font);
      EXPECT_FALSE(disk.Exists("FONT.tmp"));
      EXPECT_EQ(disk.files.size(), 1u);
    }
  }
}

// Without a failure the same runs replace the font, also a large one, through the temporary file.
TEST_F(AdjustOnFakeDisk, TheFontIsReplacedWhole) {
  for (const char* program : {"FNTSPACE", "FNTLINE"}) {
    SCOPED_TRACE(program);
    testing_support::FakeDisk disk;
    const Bytes before = LargeFont();
    ASSERT_EQ(CharCodes(before).size(), 42u);
    disk.files["FONT.chr"] = before;
    ToolRun run = Run(disk, program, {"FONT"}, "2\n");
    ASSERT_FALSE(run.error) << run.error->Report();
    EXPECT_NE(disk.files.at("FONT.chr"), before);
    EXPECT_EQ(CharCodes(disk.files.at("FONT.chr")), CharCodes(before));
    EXPECT_EQ(disk.files.size(), 1u);
  }
}

// Names the temporary file may not have: the run is refused with the tool's complaint, and
// touches neither the font nor what lies under the name.
TEST_F(AdjustOnFakeDisk, TemporaryNamesTheRunCannotHave) {
  const Bytes font = FontBytes({FontHeader(), kA});
  constexpr std::string_view kHalfAFont = "half a font";
  struct Case {
    const char* what;
    std::string fontName;  // as typed; the font lies at `fontFile`
    std::string fontFile;
    std::string tempName;
    std::function<void(testing_support::FakeDisk&)> setUp;
    bool heldByAnotherRun;
  } cases[] = {
      {"held by another run", "ROMAN", "ROMAN.chr", "ROMAN.tmp", {}, true},
      {"a folder", "ROMAN", "ROMAN.chr", "ROMAN.tmp", [](auto& d) { d.notFiles.insert("ROMAN.tmp"); }, false},
      {"a link", "ROMAN", "ROMAN.chr", "ROMAN.tmp", [](auto& d) { d.links["ROMAN.tmp"] = "elsewhere.txt"; }, false},
      {"the font itself", "LAST.tmp", "LAST.tmp", "LAST.tmp", {}, false},
      {"beside the linked font's target, held", "L", "real/F.chr", "real/F.tmp",
       [](auto& d) { d.links["L.chr"] = "real/F.chr"; }, true},
  };
  for (const auto& c : cases) {
    for (const char* program : {"FNTSPACE", "FNTLINE"}) {
      SCOPED_TRACE(std::string(program) + ": " + c.what);
      testing_support::FakeDisk disk;
      disk.files[c.fontFile] = font;
      disk.files["elsewhere.txt"] = {'m', 'i', 'n', 'e'};
      if (c.setUp) c.setUp(disk);
      std::unique_ptr<dos::TempFile> other;
      if (c.heldByAnotherRun) {
        other = disk.CreateTemp("OTHER.chr", c.tempName);
        other->writer().Write(kHalfAFont);
        other->writer().Flush();
      }
      ToolRun run = Run(disk, program, {c.fontName}, "2\n", ExitCode(ToolExit::kNoTempFont));
      EXPECT_FALSE(run.error);
      const std::string complaint = TempComplaint(program, c.tempName);
      const std::string inUse = German(ToolText::kTempInUse) + "\n";
      EXPECT_NE(run.screen.find(complaint + (c.heldByAnotherRun ? inUse : "")), std::string::npos) << run.screen;
      if (!c.heldByAnotherRun) {
        EXPECT_EQ(run.screen.find(inUse), std::string::npos) << run.screen;
      }
      EXPECT_EQ(disk.files.at(c.fontFile), font);
      EXPECT_EQ(disk.files.at("elsewhere.txt"), Bytes({'m', 'i', 'n', 'e'}));
      if (other) {
        EXPECT_EQ(disk.files.at(c.tempName), Bytes(kHalfAFont.begin(), kHalfAFont.end()));
      }
    }
  }
}

// A temporary file nobody holds (left by a run that was killed) is taken over; a linked font is
// replaced at its target, with the temporary file beside it, and the link stays.
TEST_F(AdjustOnFakeDisk, TemporaryFilesThatMayBeTakenOver) {
  testing_support::FakeDisk disk;
  disk.files["FONT.chr"] = FontBytes({FontHeader(), kA});
  disk.files["FONT.tmp"] = {'o', 'l', 'd'};
  ToolRun run = Run(disk, "FNTSPACE", {"FONT"}, "2\n");
  ASSERT_FALSE(run.error) << run.error->Report();
  EXPECT_EQ(disk.files.at("FONT.chr"), FontBytes({FontHeader(), kAWidened}));
  EXPECT_FALSE(disk.Exists("FONT.tmp"));

  testing_support::FakeDisk linked;
  linked.files["real/F.chr"] = FontBytes({FontHeader(), kA});
  linked.links["L.chr"] = "real/F.chr";
  linked.links["L.tmp"] = "elsewhere.txt";  // never looked at: the temporary name comes from the target
  run = Run(linked, "FNTSPACE", {"L"}, "2\n");
  ASSERT_FALSE(run.error) << run.error->Report() << run.screen;
  EXPECT_EQ(linked.files.at("real/F.chr"), FontBytes({FontHeader(), kAWidened}));
  EXPECT_EQ(linked.links.at("L.chr"), "real/F.chr");
  EXPECT_EQ(linked.files.size(), 1u);
}

// Why a font cannot be opened follows each tool's complaint, on a line of its own; nothing is
// created.
TEST_F(AdjustOnFakeDisk, AFontThatCannotBeOpenedIsRefusedWithTheReason) {
  struct Case {
    const char* what;
    std::function<void(testing_support::FakeDisk&)> setUp;
    ToolText reason;
  } cases[] = {
      {"missing", {}, ToolText::kNotFound},
      {"no folder", [](auto& d) { d.unopenable["F.chr"] = dos::OpenFailure::kPathNotFound; }, ToolText::kPathNotFound},
      {"read-only", [](auto& d) { d.unopenable["F.chr"] = dos::OpenFailure::kAccessDenied; }, ToolText::kAccessDenied},
      {"a folder", [](auto& d) { d.notFiles.insert("F.chr"); }, ToolText::kNotRegularFile},
      {"held by a program", [](auto& d) { d.unopenable["F.chr"] = dos::OpenFailure::kInUse; }, ToolText::kInUse},
      {"anything else", [](auto& d) { d.unopenable["F.chr"] = dos::OpenFailure::kOther; }, ToolText::kCannotOpen},
  };
  const std::map<std::string, std::string> complaints = {
      {"FNTLINE", "FNTLINE 4(F.chr)"}, {"FNTSPACE", "FNTSPACE 3 (F.chr)"}, {"FNTSIZE", "FNTSIZE 3 (F.chr)"}};
  for (const auto& c : cases) {
    for (const auto& [program, complaint] : complaints) {
      SCOPED_TRACE(program + ": " + c.what);
      testing_support::FakeDisk disk;
      if (c.setUp) c.setUp(disk);
      ToolRun run = Run(disk, program, {"F"}, "2\n1\n2\n", ExitCode(ToolExit::kFontNotOpened));
      EXPECT_FALSE(run.error);
      EXPECT_NE(run.screen.find("\n" + complaint + "\n" + German(c.reason) + "\n"), std::string::npos) << run.screen;
      EXPECT_TRUE(disk.files.empty());
    }
  }
}

// FNTSIZE changes the two size bytes in place and closes the font.
TEST_F(AdjustOnFakeDisk, FntsizeChangesTheFontInPlace) {
  testing_support::FakeDisk disk;
  disk.files["F.chr"] = FontBytes({FontHeader(20, 7), kA});
  ToolRun run = Run(disk, "FNTSIZE", {"F"}, "1\n2\n");
  ASSERT_FALSE(run.error) << run.error->Report();
  EXPECT_EQ(disk.files.at("F.chr"), FontBytes({FontHeader(40, 14), kA}));
  EXPECT_EQ(disk.files.size(), 1u);
}

}  // namespace
}  // namespace adjust
