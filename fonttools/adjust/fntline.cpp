#include "fonttools/adjust/line_feed.h"
#include "fonttools/adjust/tool_frame.h"
#include "fonttools/adjust/tools.h"
#include "fonttools/adjust/typed_numbers.h"

namespace adjust {

int FntlineMain(const std::vector<std::string>& args, dos::Console& console) {
  ToolFrame frame(kFntlineTable, console);
  if (!frame.StartUp()) return 0;
  frame.ShowTitle();
  if (!frame.OpenFont(args)) return 0;

  frame.Write(frame.Message(2));
  std::optional<double> v = ParseReal(frame.ReadAnswer());
  if (!v) {
    frame.WriteOwnLine(frame.Message(12));
    return 0;
  }
  if (!frame.CreateTempFont()) return 0;
  switch (frame.CheckFontHeader(true)) {
    case ToolFrame::Header::kFont: break;
    case ToolFrame::Header::kNotAFont: frame.WriteOwnLine(frame.Message(14)); return 0;
    case ToolFrame::Header::kCutOff: return 0;
  }
  frame.ShowProgressLabel();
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
