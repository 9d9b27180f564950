// SHPCOMP run as a user runs it: the real program, files in a folder of their own.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/file_io.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ProgramResult;
using testing_support::ReadBytes;
using testing_support::ReadText;
using testing_support::Run;
using testing_support::TempDir;
using testing_support::WriteText;
using Bytes = std::vector<std::uint8_t>;

// ShpcompMain writes this prompt even when the command line already supplies the name, so each
// full output compared below starts with it.
const std::string kPrompt = "Eingabe Zeichensatzname : ";

// Builds a whole expected font: the 34 signature bytes, then the record bytes as given. A record
// is the character code, the shape's byte count and the advance, both low byte first, then the
// shape bytes. An advance of 6300 is 0x189C and so appears as 0x9C, 0x18.
Bytes FontOf(std::initializer_list<std::uint8_t> records) {
  std::string sig = "Zorvane font file. version 01.00.\x1a";
  // Built in one go: GCC 12 takes an insert at the end of the signature for an overflow.
  Bytes font(sig.size() + records.size());
  std::copy(sig.begin(), sig.end(), font.begin());
  std::copy(records.begin(), records.end(), font.begin() + static_cast<std::ptrdiff_t>(sig.size()));
  return font;
}

// Runs the real program with `dir` as its working folder, so plain names like "ONE" resolve there.
// `input` is what gets typed at the prompt; by default nothing is.
ProgramResult Shpcomp(const TempDir& dir, std::vector<std::string> args, std::string input = "") {
  return Run({.program = "SHPCOMP", .args = std::move(args), .input = std::move(input), .workDir = dir.path()});
}

TEST(ShpcompProgram, CompilesTheNamedFont) {
  TempDir dir;
  // The title line stands before any "*" header and is therefore reported as ignored. Shape 0
  // comes last in the text and stays last in the font, since records keep the order of the input.
  WriteText(dir / "SPACE.shp", "Space font\r\n*32,5,space\r\n2,8,(63,0),0\r\n*0,4,header\r\n(20,7,0,0)\r\n");
  ProgramResult r = Shpcomp(dir, {"SPACE"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, kPrompt + "SPACE\nline ignored\n 32  U1E          6300\n  0  ....             0\n");
  EXPECT_EQ(ReadBytes(dir / "SPACE.chr"),
            FontOf({32, 5, 0, 0x9C, 0x18, 2, 8, 63, 0, 0, /**/ 0, 4, 0, 0, 0, 20, 7, 0, 0}));
}

TEST(ShpcompProgram, AsksForTheNameWhenNoneIsGiven) {
  TempDir dir;
  WriteText(dir / "ONE.shp", "*65,1,a\n020,0\n");
  ProgramResult r = Shpcomp(dir, {}, "ONE\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, kPrompt + "ONE\n 65  .E           200\n");
  // The header line says 1 byte but the body has two, 0x20 and the end byte; the stored count is
  // 2, taken from the body.
  EXPECT_EQ(ReadBytes(dir / "ONE.chr"), FontOf({65, 2, 0, 200, 0, 0x20, 0}));
}

TEST(ShpcompProgram, NameFromTheCommandTail) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  WriteText(dir / "sub" / "ONE.shp", "*65,1,a\n0\n");
  WriteText(dir / "MY FONT.shp", "*66,1,b\n0\n");
  // Leading blanks go; a "\" separates folders; the arguments join with one blank.
  EXPECT_EQ(Shpcomp(dir, {"  sub\\ONE"}).exitCode, 0);
  // The font lands in the subfolder beside its shape text, because both names are the same typed
  // name plus an extension.
  EXPECT_EQ(ReadBytes(dir / "sub" / "ONE.chr"), FontOf({65, 1, 0, 0, 0, 0}));
  ProgramResult r = Shpcomp(dir, {"MY", "FONT"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, kPrompt + "MY FONT\n 66  E             0\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "MY FONT.chr"));
}

TEST(ShpcompProgram, LongNamesAreCutToEightyCharacters) {
  TempDir dir;
  std::string name(80, 'N');
  WriteText(dir / (name + ".shp"), "*65,1,a\n0\n");
  // The cut comes before the extension is added, so "EXTRA" is dropped and ".shp" still follows
  // the 80 characters whole.
  ProgramResult r = Shpcomp(dir, {name + "EXTRA"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir / (name + ".chr")));
  // Here the limit passed to ReadLine does the cutting, not the resize that handles the command
  // tail.
  r = Shpcomp(dir, {}, name + "EXTRA\n");  // typed, the same
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, kPrompt + name + "\n 65  E             0\n");
}

TEST(ShpcompProgram, MissingInputIsReportedAndCreatesNothing) {
  TempDir dir;
  ProgramResult r = Shpcomp(dir, {"NOPE"});
  // The exit code is the number of the runtime error.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, kPrompt + "NOPE\n");
  EXPECT_EQ(r.err, "Runtime error 2: file not found (NOPE.shp)\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  // An older font of that name stays as it was.
  WriteText(dir / "NOPE.chr", "old font");
  EXPECT_EQ(Shpcomp(dir, {"NOPE"}).exitCode, 2);
  EXPECT_EQ(testing_support::ReadText(dir / "NOPE.chr"), "old font");

  // A missing folder has a code of its own, 3, apart from 2 for a missing file.
  r = Shpcomp(dir, {"nofolder/NOPE"});
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.err, "Runtime error 3: path not found (nofolder/NOPE.shp)\n");
}

TEST(ShpcompProgram, FontThatCannotBeWrittenIsReported) {
  TempDir dir;
  WriteText(dir / "BAD.shp", "*65,1,a\n0\n");
  std::filesystem::create_directory(dir / "BAD.chr");  // a folder stands where the font must go
  ProgramResult r = Shpcomp(dir, {"BAD"});
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.err, "Runtime error 5: file access denied (BAD.chr)\n");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "BAD.chr"));
  // The two entries are BAD.shp and the BAD.chr folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);  // no temporary left
}

TEST(ShpcompProgram, ReplacesAnOlderFont) {
  TempDir dir;
  WriteText(dir / "F.shp", "*65,1,a\n0\n");
  // At 500 bytes the old font is much longer than the new one of 40, so a tail left over from it
  // would fail the comparison.
  WriteText(dir / "F.chr", std::string(500, 'x'));
  ASSERT_EQ(Shpcomp(dir, {"F"}).exitCode, 0);
  EXPECT_EQ(ReadBytes(dir / "F.chr"), FontOf({65, 1, 0, 0, 0, 0}));
}

TEST(ShpcompProgram, EmptyShapeTextGivesASignatureOnlyFont) {
  TempDir dir;
  WriteText(dir / "E.shp", "");
  ProgramResult r = Shpcomp(dir, {"E"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, kPrompt + "E\n");
  // The signature is written before compiling starts, so it is there even without shapes.
  EXPECT_EQ(ReadBytes(dir / "E.chr"), FontOf({}));
}

TEST(ShpcompProgram, ShippedSampleCompilesCleanly) {
  TempDir dir;
  std::filesystem::copy_file(std::filesystem::path(MORVIA_SOURCE_DIR) / "samples" / "SAMPLE.shp", dir / "SAMPLE.shp");
  ProgramResult r = Shpcomp(dir, {"SAMPLE"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Complaints in the trace do not change the exit code, so the output itself has to be searched.
  for (const char* complaint : {"line ignored", "unrecognized code", "too long", "out of range"}) {
    EXPECT_EQ(r.out.find(complaint), std::string::npos) << complaint << "\n" << r.out;
  }
  Bytes font = ReadBytes(dir / "SAMPLE.chr");
  EXPECT_EQ(font[34], 0);  // the font header record comes first
  // Offset 39 is the first shape byte: 34 signature bytes plus the 5 that open a record.
  EXPECT_EQ(font[39], 20);
  EXPECT_EQ(font[40], 7);
}

TEST(ShpcompProgram, ATemporaryFileLeftByAKilledRunIsTakenOverAndGoes) {
  TempDir dir;
  WriteText(dir / "ONE.shp", "*65,1,a\n020,0\n");
  // No process holds this file, so its mere existence must not count as another run at work.
  WriteText(dir / "ONE.chr.tmp", "half a font from a run that was killed, longer than the new font");
  ProgramResult r = Shpcomp(dir, {"ONE"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadBytes(dir / "ONE.chr"), FontOf({65, 2, 0, 200, 0, 0x20, 0}));
  EXPECT_FALSE(std::filesystem::exists(dir / "ONE.chr.tmp"));
}

TEST(ShpcompProgram, AFontAnotherRunIsWritingIsLeftToIt) {
  TempDir dir;
  WriteText(dir / "ONE.shp", "*65,1,a\n020,0\n");
  WriteText(dir / "ONE.chr", "old");
  // Held open by the test itself while SHPCOMP runs, which is what makes the font count as in use.
  dos::ReplacingFile other((dir / "ONE.chr").string());
  other.writer().Write("the other run's font");
  ProgramResult r = Shpcomp(dir, {"ONE"});
  EXPECT_EQ(r.exitCode, 32);
  EXPECT_EQ(r.err, "Runtime error 32: file in use by another run (ONE.chr)\n");
  EXPECT_EQ(ReadText(dir / "ONE.chr"), "old");
  // Committing only now shows that the refused run neither removed nor altered the other run's
  // unfinished file.
  other.Commit();
  EXPECT_EQ(ReadText(dir / "ONE.chr"), "the other run's font");
}

}  // namespace
