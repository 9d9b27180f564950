#pragma once
// The frame the three font adjustment tools share: start-up, the title lines, getting and opening
// the font, the signature test, typed answers, and (for FNTLINE and FNTSPACE) the record pass that
// copies the font record by record into a temporary file which then takes the font's place.
//
// A font is never lost or half-written: the temporary file replaces the font in one atomic step,
// after it is flushed to disk, and only at the very end. On every refusal and every failure the
// font stays as it was, and a temporary file the frame created is deleted again. The temporary
// file exists only from just before the copy starts, and this run holds it exclusively: a second
// run that would use the same name is refused and touches nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fonttools/adjust/tool_texts.h"
#include "fonttools/format/chr_format.h"
#include "fonttools/settings/settings.h"
#include "platform/dos/console.h"
#include "platform/dos/disk.h"

namespace adjust {

// What comes on screen before the font name.
enum class BeforeName {
  kCursorToRow5,         // cursor to column 1, row 5
  kBreaksWhenPrompting,  // two line breaks, only when the name is asked for
  kBreaksAlways,         // two line breaks, whether or not the name is asked for
};

// Each tool's message numbers and screen placing (each tool names its numbers; see fntline.cpp).
// A number of 0 means "none".
struct ToolTable {
  const char* programKey;
  int title1;
  int title2[2];
  int title3[2];
  BeforeName beforeName;
  int namePrompt;
  int openFailed;
  const char* openFailedBracket;  // what comes between the message and the name: "(" or " ("
  int tempFailed;
  const char* tempFailedBracket;
  int tempFailedAfter;  // a second message after the name
  int progressLabel;
};

inline constexpr std::size_t kMaxNameLength = 80;
inline constexpr std::size_t kMaxAnswerLength = 255;
inline constexpr int kProgressRow = 12;
inline constexpr int kProgressColumn = 24;

// The column where a title of `length` characters starts, centred on column 40: 40 minus half
// the length, halves to even. Titles of 79 and 80 characters, which would get column 0, start in
// column 1.
int TitleColumn(std::size_t length);

// The temporary name of a font: the font's path up to the first "." of its last component (all of
// it when that has none), then ".tmp". It lies beside the font, whatever dots its folders hold.
std::string TempFontName(const std::string& fontName);

// How an adjustment tool's run ends: its exit code. A refusal leaves the font as it was and says
// why on screen; the DOS run-time errors (2, 3, 5, 100, 101, 106) keep their own numbers.
enum class ToolExit : int {
  kDone = 0,            // the font was adjusted
  kInputEnded = 1,      // the input ended at a prompt (Ctrl-D): nothing was touched
  kNoInstallation = 8,  // MORVIA is not set, or its ZORV.CFG is not found
  kFontNotOpened = 9,   // the font cannot be opened (not there, read-only, not a file)
  kValueRefused = 10,   // the value typed is not one the tool takes
  kNotAFont = 11,       // the file is not a font, or too short for one
  kFontRefused = 12,    // a character cannot be adjusted, or the font is cut off
  kNoTempFont = 13,     // the temporary font beside it cannot be made
};
inline int ExitCode(ToolExit exit) { return static_cast<int>(exit); }

// Whether the command line asks for the help ("--help", "-h" or "/?" as its first argument); a font
// of such a name is reached as "./--help".
bool AsksForHelp(const std::vector<std::string>& args);
// An adjustment tool's help: its command line (`usage`), what it does and asks (`what`), and what
// every one of them shares: the files (`inPlace`: the font is changed where it lies, not rewritten
// beside it), the installation and the exit codes.
std::string AdjustHelp(const std::string& usage, const std::string& what, bool inPlace = false);

class ToolFrame {
 public:
  // All of the font's disk access goes through `disk`.
  ToolFrame(const ToolTable& table, dos::Console& console, dos::Disk& disk);
  // Deletes a temporary file that was created and not put in the font's place, and ends the last
  // line on screen so the shell's prompt does not land on the tool's text.
  ~ToolFrame();
  ToolFrame(const ToolFrame&) = delete;
  ToolFrame& operator=(const ToolFrame&) = delete;

  // Clears the screen and reads the installation settings; false when the tool must end.
  bool StartUp();
  void ShowTitle();
  // Gets the font name (the first argument, or asked for) and opens the font for reading and
  // writing; on false the complaint and its reason are on screen and the tool ends (or the input
  // ended at the prompt: InputEnded, and no complaint). Anything but a regular file is refused.
  bool OpenFont(const std::vector<std::string>& args);
  // Creates the temporary file beside the font (beside the real font when the name is a link) and
  // holds it for this run; on false the complaint is on screen and nothing was touched. Called
  // only once the copy is about to start, so no run leaves one behind while it waits for an answer.
  bool CreateTempFont();
  enum class Header {
    kFont,      // the signature passed (and the first record was copied, when asked)
    kNotAFont,  // the signature test failed; the tool writes its message
    kCutOff,    // the file ends inside the first record; the refusal is on screen
  };
  // Reads the signature (copying it to the temporary file when `copy`) and tests it. When it
  // passes and `copy` is true, the first record is copied unchanged and shown in the progress
  // display; it is never handed to the tool.
  Header CheckFontHeader(bool copy);
  // Reads the next record into current(), showing its charCode. On false the record could not be
  // read whole (cut off, or beyond the buffer) and the refusal is on screen.
  bool ReadCharRecord();
  void WriteCharRecord();
  // Puts the temporary file in the font's place (the link's target, when the font is a link).
  void ReplaceFont();

  // The record pass: every record after the first goes through `process` and is written to the
  // temporary file, which then replaces the font. `process` returns a refusal text to stop the
  // pass (the font then stays as it was). True when the font was replaced.
  bool RecordPass(const std::function<std::optional<std::string>(chr::CharRecord&)>& process);

  // Message number n of the tool.
  std::string Message(int n) const { return settings_.MessageText(static_cast<std::int16_t>(n)); }
  // A text no message number covers, in the installation's language, "%1" replaced by `value`.
  std::string Text(ToolText text, std::string_view value = {}) const { return ToolTextFor(settings_, text, value); }
  // The tool's progress label at column 1 of row 12.
  void ShowProgressLabel();
  // Writes `text` on a line of its own.
  void WriteOwnLine(const std::string& text);
  void Write(const std::string& text);
  // Ends the current line unless nothing stands on it.
  void EndLine() { console_.EndLine(); }
  // Reads one typed answer of up to 255 characters (empty when the input has ended).
  std::string ReadAnswer();
  // Whether the input ended at a prompt (Ctrl-D): the tool then ends with nothing touched.
  bool InputEnded() const { return inputEnded_; }
  void GotoXY(int column, int row);

  chr::CharRecord& current() { return record_; }
  const std::string& fontName() const { return fontName_; }
  // The font open for reading and writing, for changes in place.
  dos::DiskFile& font() { return *font_; }
  // Closes the font (after changes in place) without touching it further.
  void CloseFont();

 private:
  void ShowCode(std::uint8_t code);

  const ToolTable& table_;
  dos::Console& console_;
  dos::Disk& disk_;
  settings::Settings settings_;

  std::string fontName_;
  bool inputEnded_ = false;
  std::unique_ptr<dos::DiskFile> font_;
  std::unique_ptr<dos::TempFile> temp_;
  chr::CharRecord record_;
};

}  // namespace adjust
