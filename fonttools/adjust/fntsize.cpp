/*
 * Rescales the two size bytes of a vector font by the ratio of two typed numbers, writing them
 * straight into the font. There is no temporary copy to fall back on, so each check on the file,
 * the answers and the scaled results comes before the single write. ToolFrame supplies the prompts
 * and the open file, and its destructor tidies up on the early returns.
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
  if (AsksForHelp(args)) {
    console.Write(AdjustHelp("FNTSIZE [FONT]",
                             "FNTSIZE rescales the size a vector font states (its ascent and descent). It asks for two "
                             "values,\nthe size now and the size wanted (100 and 150: half as large again).\n",
                             true));
    return ExitCode(ToolExit::kDone);
  }
  ToolFrame frame(kTable, console, disk);
  if (!frame.StartUp()) return ExitCode(ToolExit::kNoInstallation);
  frame.ShowTitle();
  if (!frame.OpenFont(args)) return ExitCode(frame.InputEnded() ? ToolExit::kInputEnded : ToolExit::kFontNotOpened);
  // Without copying, the check reads just the signature and cannot return kCutOff, so one
  // comparison covers both outcomes.
  if (frame.CheckFontHeader(false) != ToolFrame::Header::kFont) {
    frame.WriteOwnLine(frame.Message(kNotAFont));
    return ExitCode(ToolExit::kNotAFont);
  }

  frame.GotoXY(1, 7);
  frame.Write(frame.Message(kAskFirstValue));
  std::optional<double> a = ParseReal(frame.ReadAnswer());
  if (frame.InputEnded()) return ExitCode(ToolExit::kInputEnded);
  if (!a) {
    frame.WriteOwnLine(frame.Message(kNotANumber));
    return ExitCode(ToolExit::kValueRefused);
  }
  frame.Write(frame.Message(kAskSecondValue));
  std::optional<double> b = ParseReal(frame.ReadAnswer());
  if (frame.InputEnded()) return ExitCode(ToolExit::kInputEnded);
  if (!b) {
    frame.WriteOwnLine(frame.Message(kNotANumber));
    return ExitCode(ToolExit::kValueRefused);
  }
  // The first value is the divisor below. Zero is refused only after both questions have been
  // answered.
  if (*a == 0) {
    frame.WriteOwnLine(frame.Text(ToolText::kFirstValueZero));
    return ExitCode(ToolExit::kValueRefused);
  }
  // Answers of 100 and 150 give 1.5: a size byte of 40 becomes 60, 43 gives 64.5 and rounds to the
  // even 64, and 200 would need 300 and is refused.
  const double factor = *b / *a;

  std::array<std::uint8_t, 2> size{};
  if (frame.font().ReadAt(chr::kAscentOffset, size) < size.size()) {
    frame.WriteOwnLine(frame.Text(ToolText::kFontTooShort));
    return ExitCode(ToolExit::kNotAFont);
  }
  auto ascent = ScaleSizeByte(size[0], factor);
  auto descent = ScaleSizeByte(size[1], factor);
  // Both results must fit before either is stored, otherwise the font could end up with one scaled
  // byte and one old one.
  if (!ascent || !descent) {
    frame.WriteOwnLine(frame.Text(ToolText::kSizeOutOfRange));
    return ExitCode(ToolExit::kValueRefused);
  }
  size = {*ascent, *descent};
  frame.font().WriteAt(chr::kAscentOffset, size);
  // Sync has to precede CloseFont, which releases the file object that font() dereferences.
  frame.font().Sync();
  frame.CloseFont();
  return ExitCode(ToolExit::kDone);
}

}  // namespace adjust
