/*
 * Rescales the line spacing of a vector font by rebuilding its line-feed shape. ToolFrame handles
 * screen, files and copying, and the entry point calls it in a fixed order: start up, open the
 * font, read the value, create the temporary font, check the header, run the record pass. The
 * callback given to that pass lets other characters through as they are, and the font is replaced
 * only after the whole pass succeeds.
 */
#include "fonttools/adjust/fntline.h"

#include "fonttools/adjust/line_feed.h"
#include "fonttools/adjust/tool_frame.h"
#include "fonttools/adjust/typed_numbers.h"

namespace adjust {
namespace {

// FNTLINE.MSG's messages.
enum Message : int {
  kAskValue = 2,
  kAskFontName = 3,
  kCannotOpen = 4,
  kCannotCreateTemp = 5,
  kCannotCreateTempEnd = 6,
  kProgress = 7,
  kTitle1 = 8,
  kTitle2Start = 9,
  kTitle3Start = 10,
  kTitle3End = 11,
  kNotANumber = 12,
  kTitle2End = 13,
  kNotAFont = 14,
};

const ToolTable kTable{
    .programKey = "FNTLINE",
    .title1 = kTitle1,
    .title2 = {kTitle2Start, kTitle2End},
    .title3 = {kTitle3Start, kTitle3End},
    .beforeName = BeforeName::kCursorToRow5,
    .namePrompt = kAskFontName,
    .openFailed = kCannotOpen,
    .openFailedBracket = "(",
    .tempFailed = kCannotCreateTemp,
    .tempFailedBracket = "(",
    .tempFailedAfter = kCannotCreateTempEnd,
    .progressLabel = kProgress,
};

}  // namespace

int FntlineMain(const std::vector<std::string>& args, dos::Console& console, dos::Disk& disk) {
  if (AsksForHelp(args)) {
    console.Write(AdjustHelp("FNTLINE [FONT]",
                             "FNTLINE changes the line spacing of a vector font. It asks for the change as a number: "
                             "0.5 makes\nthe lines 50% further apart, -0.25 a quarter closer.\n"));
    return ExitCode(ToolExit::kDone);
  }
  ToolFrame frame(kTable, console, disk);
  if (!frame.StartUp()) return ExitCode(ToolExit::kNoInstallation);
  frame.ShowTitle();
  if (!frame.OpenFont(args)) return ExitCode(frame.InputEnded() ? ToolExit::kInputEnded : ToolExit::kFontNotOpened);

  frame.Write(frame.Message(kAskValue));
  std::optional<double> v = ParseReal(frame.ReadAnswer());
  // An ended input gives an empty answer, so test for it before judging the number.
  if (frame.InputEnded()) return ExitCode(ToolExit::kInputEnded);
  if (!v) {
    frame.WriteOwnLine(frame.Message(kNotANumber));
    return ExitCode(ToolExit::kValueRefused);
  }
  // CheckFontHeader(true) writes through the temporary file, so that file must exist first.
  if (!frame.CreateTempFont()) return ExitCode(ToolExit::kNoTempFont);
  switch (frame.CheckFontHeader(true)) {
    case ToolFrame::Header::kFont: break;
    case ToolFrame::Header::kNotAFont:
      frame.WriteOwnLine(frame.Message(kNotAFont));
      return ExitCode(ToolExit::kNotAFont);
    case ToolFrame::Header::kCutOff: return ExitCode(ToolExit::kFontRefused);
  }
  frame.ShowProgressLabel();
  const bool replaced = frame.RecordPass([&](chr::CharRecord& record) -> std::optional<std::string> {
    if (record.charCode != chr::kLineFeedCode) return std::nullopt;
    // With a total move of -100 and v = 0.5 the new move is -150, stored as displacements of -127
    // and -23. A refusal stops the pass before the font is replaced.
    switch (RebuildLineFeed(record.shapeBytes, *v)) {
      case LineFeedResult::kRebuilt: return std::nullopt;
      case LineFeedResult::kDividesByZero: return frame.Text(ToolText::kDividesByZero);
      case LineFeedResult::kTooFar: return frame.Text(ToolText::kLineSpacingTooFar);
    }
    return std::nullopt;
  });
  return ExitCode(replaced ? ToolExit::kDone : ToolExit::kFontRefused);
}

}  // namespace adjust
