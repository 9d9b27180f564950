/*
 * Scales a font's line spacing by 1 plus a typed value, rewriting the font through a temporary
 * file. One ToolFrame carries the open font, the temporary file and the current record from step
 * to step, so the order of its calls matters. The font is replaced only after the last record is
 * written; an earlier return drops the temporary file and leaves the font as it was.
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
  // Written after the bracket that closes the file name, so the complaint is two messages around
  // the name.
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
  ToolFrame frame(kTable, console, disk);
  if (!frame.StartUp()) return 0;
  frame.ShowTitle();
  if (!frame.OpenFont(args)) return 0;

  frame.Write(frame.Message(kAskValue));
  std::optional<double> v = ParseReal(frame.ReadAnswer());
  if (!v) {
    frame.WriteOwnLine(frame.Message(kNotANumber));
    return 0;
  }
  if (!frame.CreateTempFont()) return 0;
  // The check copies what it reads, so the temporary file must exist by now. For a cut-off first
  // record it has already written the complaint.
  switch (frame.CheckFontHeader(true)) {
    case ToolFrame::Header::kFont: break;
    case ToolFrame::Header::kNotAFont: frame.WriteOwnLine(frame.Message(kNotAFont)); return 0;
    case ToolFrame::Header::kCutOff: return 0;
  }
  frame.ShowProgressLabel();
  // The first record was copied by the header check, so this pass starts at the second. nullopt
  // lets a record be written; a text is shown and ends the pass before the font is replaced.
  frame.RecordPass([&](chr::CharRecord& record) -> std::optional<std::string> {
    if (record.charCode != chr::kLineFeedCode) return std::nullopt;
    switch (RebuildLineFeed(record.shapeBytes, *v)) {
      case LineFeedResult::kRebuilt: return std::nullopt;
      case LineFeedResult::kDividesByZero: return frame.Text(ToolText::kDividesByZero);
      case LineFeedResult::kTooFar: return frame.Text(ToolText::kLineSpacingTooFar);
    }
    return std::nullopt;
  });
  return 0;
}

}  // namespace adjust
