// SHPCOMP, FNTCONV, FNTIMPORT, FNTEXPORT and CHRVIEW on a disk in memory that fails where a real
// one can: a full disk, a failing flush or rename, a temporary name another run holds, an input
// that cannot be read. Whatever fails, the file the tool was to replace stays as it was, its input
// too, and no temporary file stays behind. (Each tool's own tests run it on the real disk.)
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fonttools/chrview/chrview.h"
#include "fonttools/fntconv/fntconv.h"
#include "fonttools/fntexport/fntexport.h"
#include "fonttools/fntimport/fntimport.h"
#include "fonttools/shpcomp/shpcomp.h"
#include "platform/dos/runtime_error.h"
#include "tests/support/adjust_fixtures.h"
#include "tests/support/fake_disk.h"
#include "tests/support/scripted_console.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::FakeDisk;

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A tool, the input it reads and the file it writes.
struct Tool {
  const char* name;
  const char* input;
  Bytes inputBytes;
  const char* output;
  std::function<int(FakeDisk&)> run;
};

std::vector<Tool> Tools() {
  const Bytes font = testing_support::FontBytes(
      {testing_support::FontHeader(), {65, 500, {2, 0x14, 1, 0x40, 0}}, {10, 0, {2, 8, 0, 246, 0}}});
  return {
      {"SHPCOMP", "F.shp", ToBytes("*65,4,A\n2,014,1,040,0\n"), "F.chr",
       [](FakeDisk& disk) {
         testing_support::ScriptedConsole console("");
         return shpcomp::ShpcompMain("F", console, disk);
       }},
      // (Only the shape text: SHPCOMP then runs as a program of its own, on the real disk.)
      {"FNTCONV", "F.fnt",
       ToBytes("FIELD    0.0 0.0 2.6 0.0\n"
               "HEIGHT   0.0 0.0 0.0 2.54\n"
               "DESCENT  0.0 0.0 0.0 0.54\n"
               "ORIGINX  0.0 0.0 0.0 0.0\n"
               "ORIGINY  0.0 0.54 0.0 0.0\n"
               "A        0.0 0.54 0.5 2.54\n"
               "A        0.5 2.54 1.0 0.54\n"
               "A        0.25 1.54 0.75 1.54\n"),
       "F.shp",
       [](FakeDisk& disk) {
         testing_support::ScriptedConsole console("");
         return fntconv::FntconvMain({"F"}, console, disk);
       }},
      {"FNTIMPORT", "F.lff", ToBytes("# Name: test\n[0041] A\n0,0;3,9;6,0\n"), "F.chr",
       [](FakeDisk& disk) {
         return fntimport::FntimportMain({"F.lff", "F.chr"}, disk);
       }},
      {"FNTEXPORT", "F.chr", font, "F.svg",
       [](FakeDisk& disk) {
         return fntexport::FntexportMain({"F.chr", "F.svg"}, disk);
       }},
      {"CHRVIEW", "F.chr", font, "F.svg",
       [](FakeDisk& disk) {
         return chrview::ChrviewMain({"F.chr", "-o", "F.svg"}, disk);
       }},
  };
}

// Runs `tool` on `disk`: its exit code, or the error that escaped it.
struct Outcome {
  std::optional<int> exitCode;
  std::optional<dos::RuntimeError> error;
};
Outcome RunTool(const Tool& tool, FakeDisk& disk) {
  Outcome outcome;
  const int openBefore = disk.openFiles();  // a temporary file the test holds as another run
  try {
    outcome.exitCode = tool.run(disk);
  } catch (const dos::RuntimeError& e) {
    outcome.error = e;
  }
  EXPECT_EQ(disk.openFiles(), openBefore) << tool.name << " left a file open";
  return outcome;
}

TEST(ToolsOnFakeDisk, WriteFailuresLeaveEveryFileAsItWas) {
  struct Case {
    const char* what;
    std::function<void(FakeDisk&)> fail;
    int code;
    bool namesTarget;  // the error names the file to be replaced, not the temporary file
  } cases[] = {
      {"disk full", [](FakeDisk& d) { d.freeBytes = 10; }, dos::kWriteError, false},
      {"flush fails", [](FakeDisk& d) { d.flushFails = true; }, dos::kWriteError, false},
      {"rename fails", [](FakeDisk& d) { d.replaceFails = true; }, dos::kAccessDenied, true},
  };
  for (const Tool& tool : Tools()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(tool.name) + ": " + c.what);
      FakeDisk disk;
      disk.files[tool.input] = tool.inputBytes;
      disk.files[tool.output] = ToBytes("the older file");
      const auto before = disk.files;
      c.fail(disk);
      const Outcome outcome = RunTool(tool, disk);
      ASSERT_TRUE(outcome.error) << "exit code " << outcome.exitCode.value_or(-1);
      EXPECT_EQ(outcome.error->code(), c.code);
      EXPECT_EQ(outcome.error->file(), c.namesTarget ? std::string(tool.output) : std::string(tool.output) + ".tmp");
      EXPECT_EQ(disk.files, before);
    }
  }
}

// Without a failure the output takes its place whole, through the temporary file; with another run
// holding the temporary name, or no input, nothing is touched.
TEST(ToolsOnFakeDisk, OutputReplacedWholeOrNotAtAll) {
  for (const Tool& tool : Tools()) {
    SCOPED_TRACE(tool.name);
    if (std::string(tool.name) != "FNTCONV") {  // FNTCONV goes on to SHPCOMP, a program of its own
      FakeDisk disk;
      disk.files[tool.input] = tool.inputBytes;
      disk.files[tool.output] = ToBytes("the older file");
      const Outcome outcome = RunTool(tool, disk);
      ASSERT_FALSE(outcome.error) << outcome.error->Report();
      EXPECT_EQ(outcome.exitCode, 0);
      EXPECT_EQ(disk.files.size(), 2u);  // no temporary file left
      EXPECT_EQ(disk.files.at(tool.input), tool.inputBytes);
      const Bytes& written = disk.files.at(tool.output);
      EXPECT_GT(written.size(), 40u);
      EXPECT_NE(written, ToBytes("the older file"));
    }

    FakeDisk held;
    held.files[tool.input] = tool.inputBytes;
    const auto other = held.CreateTemp(tool.output, {});  // another run writes the same file
    const Outcome busy = RunTool(tool, held);
    ASSERT_TRUE(busy.error);
    EXPECT_EQ(busy.error->code(), dos::kSharingViolation);
    EXPECT_EQ(busy.error->file(), std::string(tool.output) + ".tmp");
    EXPECT_FALSE(held.Exists(tool.output));

    FakeDisk empty;
    empty.unopenable[tool.input] = dos::OpenFailure::kAccessDenied;
    empty.files[tool.output] = ToBytes("the older file");
    const Outcome refused = RunTool(tool, empty);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code(), dos::kAccessDenied);
    EXPECT_EQ(refused.error->file(), tool.input);
    EXPECT_EQ(empty.files.size(), 1u);
    EXPECT_EQ(empty.files.at(tool.output), ToBytes("the older file"));
  }
}

}  // namespace
