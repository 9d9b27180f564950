/*
 * Scales a font's ascent and descent bytes by the ratio of two typed values, directly in the font
 * file. A ToolFrame supplies the title, the prompts and the open font. Both new sizes are worked
 * out and checked before anything is written, so every refusal leaves the font untouched.
 */
#include "fonttools/adjust/fntsize.h"

#include <array>

#include "fonttools/adjust/font_size.h"
#include "fonttools/adjust/tool_frame.h"
#include "fonttools/adjust/typed_numbers.h"

namespace adjust {
namespace {

// FNTSIZE.MSG's messages.
enum Message : int {
  kAskFontName = 2,
  kCannotOpen = 3,
  kAskFirstValue = 5,
  kAskSecondValue = 6,
  kTitle1 = 7,
  kTitle2Start = 8,
  kTitle2End = 9,
  kTitle3Start = 10,
  kTitle3End = 11,
  kNotANumber = 12,
  kNotAFont = 13,
};

// FNTSIZE changes the font in place: no temporary file, no progress display.
const ToolTable kTable{
    .programKey = "FNTSIZE",
    .title1 = kTitle1,
    .title2 = {kTitle2Start, kTitle2End},
    .title3 = {kTitle3Start, kTitle3End},
    .beforeName = BeforeName::kBreaksAlways,
    .namePrompt = kAskFontName,
    .openFailed = kCannotOpen,
    .openFailedBracket = " (",
    .tempFailed = 0,
    .tempFailedBracket = "",
    .tempFailedAfter = 0,
    .progressLabel = 0,
};

}  // namespace

int FntsizeMain(const std::vector<std::string>& args, dos::Console& console, dos::Disk& disk) {
  ToolFrame frame(kTable, console, disk);
  if (!frame.StartUp()) return 0;
  frame.ShowTitle();
  if (!frame.OpenFont(args)) return 0;
  // Without copying, the check reads only the signature and gives kFont or kNotAFont, so one
  // comparison covers it.
  if (frame.CheckFontHeader(false) != ToolFrame::Header::kFont) {
    frame.WriteOwnLine(frame.Message(kNotAFont));
    return 0;
  }

  frame.GotoXY(1, 7);
  frame.Write(frame.Message(kAskFirstValue));
  std::optional<double> a = ParseReal(frame.ReadAnswer());
  if (!a) {
    frame.WriteOwnLine(frame.Message(kNotANumber));
    return 0;
  }
  frame.Write(frame.Message(kAskSecondValue));
  std::optional<double> b = ParseReal(frame.ReadAnswer());
  if (!b) {
    frame.WriteOwnLine(frame.Message(kNotANumber));
    return 0;
  }
  // The first value is the divisor; 0 is refused here, once both answers are in.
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
  // With values 10 and 15 the factor is 1.5, so an ascent of 27 gives 40.5, stored as 40.
  auto ascent = ScaleSizeByte(size[0], factor);
  auto descent = ScaleSizeByte(size[1], factor);
  if (!ascent || !descent) {
    frame.WriteOwnLine(frame.Text(ToolText::kSizeOutOfRange));
    return 0;
  }
  // The two sizes are neighbours in the file, so one write at the ascent's offset replaces both.
  size = {*ascent, *descent};
  frame.font().WriteAt(chr::kAscentOffset, size);
  frame.font().Sync();
  frame.CloseFont();
  return 0;
}

}  // namespace adjust
