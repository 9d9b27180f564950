#include "fonttools/adjust/char_spacing.h"
#include "fonttools/adjust/tool_frame.h"
#include "fonttools/adjust/tools.h"
#include "fonttools/adjust/typed_numbers.h"

namespace adjust {

int FntspaceMain(const std::vector<std::string>& args, dos::Console& console) {
  ToolFrame frame(kFntspaceTable, console);
  if (!frame.StartUp()) return 0;
  frame.ShowTitle();
  if (!frame.OpenFont(args)) return 0;

  // With the name from the command line the prompt would follow the third title line.
  frame.EndLine();
  frame.Write(frame.Message(5));
  std::optional<std::int64_t> v = ParseWhole(frame.ReadAnswer());
  if (!v || *v < 1 || *v > 15) {
    frame.WriteOwnLine(frame.Message(6));
    return 0;
  }
  const int spacing = static_cast<int>(*v);
  if (!frame.CreateTempFont()) return 0;
  frame.ShowProgressLabel();
  switch (frame.CheckFontHeader(true)) {
    case ToolFrame::Header::kFont: break;
    case ToolFrame::Header::kNotAFont: frame.WriteOwnLine(frame.Message(14)); return 0;
    case ToolFrame::Header::kCutOff: return 0;
  }
  frame.RecordPass([&](chr::CharRecord& record) -> std::optional<std::string> {
    const std::string code = std::to_string(record.charCode);
    switch (WidenCharRecord(record, spacing)) {
      case SpacingResult::kWidened:
      case SpacingResult::kLeftAlone: return std::nullopt;
      case SpacingResult::kNoShapeBytes: return frame.Text(ToolText::kNoShapeBytes, code);
      case SpacingResult::kTooLong: return frame.Text(ToolText::kTooLongToWiden, code);
      case SpacingResult::kAdvanceTooFar: return frame.Text(ToolText::kAdvanceTooFar, code);
    }
    return std::nullopt;
  });
  return 0;
}

}  // namespace adjust
