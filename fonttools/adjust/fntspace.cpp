/*
 * Widens the characters of a vector font by a typed whole number of units. After the answer is
 * accepted, ToolFrame copies the signature and first record to a temporary font, then hands each
 * later record to WidenCharRecord through a callback. The callback turns the result into either
 * permission to write the record or a refusal text that ends the pass, leaving the original font
 * in place.
 */
#include "fonttools/adjust/fntspace.h"

#include "fonttools/adjust/char_spacing.h"
#include "fonttools/adjust/tool_frame.h"
#include "fonttools/adjust/typed_numbers.h"

namespace adjust {
namespace {

// FNTSPACE.MSG's messages.
enum Message : int {
  kAskFontName = 2,
  kCannotOpen = 3,
  kCannotCreateTemp = 4,
  kAskSpacing = 5,
  kNotASpacing = 6,
  kProgress = 7,
  kTitle1 = 8,
  kTitle2Start = 9,
  kTitle2End = 10,
  kTitle3Start = 11,
  kTitle3End = 12,
  kNotAFont = 14,
};

const ToolTable kTable{
    .programKey = "FNTSPACE",
    .title1 = kTitle1,
    .title2 = {kTitle2Start, kTitle2End},
    .title3 = {kTitle3Start, kTitle3End},
    .beforeName = BeforeName::kBreaksWhenPrompting,
    .namePrompt = kAskFontName,
    .openFailed = kCannotOpen,
    .openFailedBracket = " (",
    .tempFailed = kCannotCreateTemp,
    .tempFailedBracket = " (",
    .tempFailedAfter = 0,
    .progressLabel = kProgress,
};

}  // namespace

int FntspaceMain(const std::vector<std::string>& args, dos::Console& console, dos::Disk& disk) {
  if (AsksForHelp(args)) {
    console.Write(AdjustHelp(
        "FNTSPACE [FONT]",
        "FNTSPACE widens the spacing between the characters of a vector font. It asks for the spacing, a\nwhole number "
        "from 1 to 15, and adds it to each character's advance (the line feed and code 128 stay\nas they are).\n"));
    return ExitCode(ToolExit::kDone);
  }
  ToolFrame frame(kTable, console, disk);
  if (!frame.StartUp()) return ExitCode(ToolExit::kNoInstallation);
  frame.ShowTitle();
  if (!frame.OpenFont(args)) return ExitCode(frame.InputEnded() ? ToolExit::kInputEnded : ToolExit::kFontNotOpened);

  // With the name from the command line the prompt would follow the third title line.
  frame.EndLine();
  frame.Write(frame.Message(kAskSpacing));
  std::optional<std::int64_t> v = ParseWhole(frame.ReadAnswer());
  if (frame.InputEnded()) return ExitCode(ToolExit::kInputEnded);
  // The upper limit matters because WidenCharRecord shifts the spacing into the high four bits of
  // one byte: 15 gives 240, while 16 would overflow to 0. Checking here also makes the narrowing
  // to int below lossless.
  if (!v || *v < 1 || *v > 15) {
    frame.WriteOwnLine(frame.Message(kNotASpacing));
    return ExitCode(ToolExit::kValueRefused);
  }
  const int spacing = static_cast<int>(*v);
  if (!frame.CreateTempFont()) return ExitCode(ToolExit::kNoTempFont);
  // The label starts at column 1 of the row where CheckFontHeader shows the first character code
  // at column 24, so it is drawn first.
  frame.ShowProgressLabel();
  switch (frame.CheckFontHeader(true)) {
    case ToolFrame::Header::kFont: break;
    case ToolFrame::Header::kNotAFont:
      frame.WriteOwnLine(frame.Message(kNotAFont));
      return ExitCode(ToolExit::kNotAFont);
    // The frame has already written this refusal, unlike the one for kNotAFont.
    case ToolFrame::Header::kCutOff: return ExitCode(ToolExit::kFontRefused);
  }
  const bool replaced = frame.RecordPass([&](chr::CharRecord& record) -> std::optional<std::string> {
    const std::string code = std::to_string(record.charCode);
    // With spacing 3, the last shape byte becomes a pen-up, followed by 48 and a new end byte, so
    // the shape grows by two bytes.
    switch (WidenCharRecord(record, spacing)) {
      case SpacingResult::kWidened:
      // A character left alone is not a refusal: RecordPass still writes its record, unchanged.
      case SpacingResult::kLeftAlone: return std::nullopt;
      case SpacingResult::kNoShapeBytes: return frame.Text(ToolText::kNoShapeBytes, code);
      case SpacingResult::kTooLong: return frame.Text(ToolText::kTooLongToWiden, code);
      case SpacingResult::kAdvanceTooFar: return frame.Text(ToolText::kAdvanceTooFar, code);
    }
    return std::nullopt;
  });
  return ExitCode(replaced ? ToolExit::kDone : ToolExit::kFontRefused);
}

}  // namespace adjust
