#include <array>

#include "fonttools/adjust/font_size.h"
#include "fonttools/adjust/tool_frame.h"
#include "fonttools/adjust/tools.h"
#include "fonttools/adjust/typed_numbers.h"

namespace adjust {

int FntsizeMain(const std::vector<std::string>& args, dos::Console& console) {
  ToolFrame frame(kFntsizeTable, console);
  if (!frame.StartUp()) return 0;
  frame.ShowTitle();
  if (!frame.OpenFont(args)) return 0;
  if (frame.CheckFontHeader(false) != ToolFrame::Header::kFont) {
    frame.WriteOwnLine(frame.Message(13));
    return 0;
  }

  frame.GotoXY(1, 7);
  frame.Write(frame.Message(5));
  std::optional<double> a = ParseReal(frame.ReadAnswer());
  if (!a) {
    frame.WriteOwnLine(frame.Message(12));
    return 0;
  }
  frame.Write(frame.Message(6));
  std::optional<double> b = ParseReal(frame.ReadAnswer());
  if (!b) {
    frame.WriteOwnLine(frame.Message(12));
    return 0;
  }
  if (*a == 0) {
    frame.WriteOwnLine(frame.Text(ToolText::kFirstValueZero));
    return 0;
  }
  const double factor = *b / *a;

  std::array<std::uint8_t, 2> size{};
  if (frame.font().ReadAt(chr::kAscentOffset, size) < size.size()) {
    frame.WriteOwnLine(frame.Text(ToolText::kFontTooShort));
    return 0;
  }
  auto ascent = ScaleSizeByte(size[0], factor);
  auto descent = ScaleSizeByte(size[1], factor);
  if (!ascent || !descent) {
    frame.WriteOwnLine(frame.Text(ToolText::kSizeOutOfRange));
    return 0;
  }
  size = {*ascent, *descent};
  frame.font().WriteAt(chr::kAscentOffset, size);
  frame.font().Sync();
  frame.CloseFont();
  return 0;
}

}  // namespace adjust
