#include "fonttools/adjust/tool_frame.h"

#include "fonttools/format/rounding.h"
#include "platform/dos/file_name.h"
#include "platform/dos/runtime_error.h"

namespace adjust {

namespace {

ToolText WhyNotOpened(dos::OpenFailure failure) {
  switch (failure) {
    case dos::OpenFailure::kNotFound: return ToolText::kNotFound;
    case dos::OpenFailure::kPathNotFound: return ToolText::kPathNotFound;
    case dos::OpenFailure::kAccessDenied: return ToolText::kAccessDenied;
    case dos::OpenFailure::kNotRegularFile: return ToolText::kNotRegularFile;
    case dos::OpenFailure::kInUse: return ToolText::kInUse;
    case dos::OpenFailure::kOther: break;
  }
  return ToolText::kCannotOpen;
}

}  // namespace

int TitleColumn(std::size_t length) {
  int column = 40 - static_cast<int>(chr::RoundHalfEven(static_cast<double>(length) / 2));
  return column < 1 ? 1 : column;
}

std::string TempFontName(const std::string& fontName) { return dos::CutAtExtension(fontName) + ".tmp"; }

ToolFrame::ToolFrame(const ToolTable& table, dos::Console& console, dos::Disk& disk)
    : table_(table), console_(console), disk_(disk) {
  record_.shapeBytes.reserve(chr::kMaxReadShapeBytes);
}

ToolFrame::~ToolFrame() {
  temp_.reset();  // removes a temporary file that did not take the font's place
  font_.reset();
  console_.EndLine();
}

bool ToolFrame::StartUp() {
  console_.ClearScreen();
  return settings_.InitSettings(table_.programKey, console_, disk_);
}

void ToolFrame::Write(const std::string& text) { console_.Write(text); }

void ToolFrame::WriteOwnLine(const std::string& text) {
  console_.EndLine();
  console_.WriteLine(text);
}

void ToolFrame::GotoXY(int column, int row) { console_.GotoXY(column, row); }

bool AsksForHelp(const std::vector<std::string>& args) {
  return !args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "/?");
}

std::string AdjustHelp(const std::string& usage, const std::string& what, bool inPlace) {
  return "usage: " + usage + "\n\n" + what +
         "\n"
         "FONT is a vector font; \".chr\" is added to a name without an extension. Without FONT the tool\n"
         "asks for it. " +
         (inPlace ? std::string("Its two size bytes are changed where they lie, once both values are good;\n"
                                "on any refusal the font stays exactly as it was.\n")
                  : std::string("The font is rewritten into FONT.tmp beside it, which takes its place once\n"
                                "all of it is done; on any refusal or failure the font stays exactly as it was.\n")) +
         "\n"
         "The installation: MORVIA names its folder (SET MORVIA=C:\\CAD), whose ZORV.CFG names the\n"
         "language folder with the tool's messages (FNTSPACE.MSG, FNTLINE.MSG, FNTSIZE.MSG).\n"
         "\n"
         "Exit codes:\n"
         "   0  the font was adjusted\n"
         "   1  the input ended at a prompt (Ctrl-D): nothing was touched\n"
         "   8  MORVIA is not set (SET MORVIA ???), or its ZORV.CFG is not found\n"
         "   9  the font cannot be opened (not there, read-only, not a file)\n"
         "  10  the value typed is not one the tool takes\n"
         "  11  the file is not a font, or too short for one\n"
         "  12  a character cannot be adjusted, or the font is cut off\n"
         "  13  the temporary font beside it cannot be made (another run holds it, or something is in the way)\n"
         "  2, 3, 5, 100, 101  a run-time error of the disk (file not found, path not found, access denied,\n"
         "     read error, write error), said as \"Runtime error N: ...\"\n";
}

std::string ToolFrame::ReadAnswer() {
  std::string answer;
  if (!console_.ReadLine(answer, kMaxAnswerLength)) inputEnded_ = true;
  return answer;
}

void ToolFrame::ShowTitle() {
  const std::string lines[3] = {
      Message(table_.title1),
      Message(table_.title2[0]) + Message(table_.title2[1]),
      Message(table_.title3[0]) + Message(table_.title3[1]),
  };
  for (int row = 1; row <= 3; ++row) {
    std::string text = lines[row - 1].substr(0, 80);
    GotoXY(TitleColumn(text.size()), row);
    Write(text);
  }
}

bool ToolFrame::OpenFont(const std::vector<std::string>& args) {
  const bool prompting = args.empty();
  switch (table_.beforeName) {
    case BeforeName::kCursorToRow5: GotoXY(1, 5); break;
    case BeforeName::kBreaksWhenPrompting:
      if (prompting) Write("\n\n");
      break;
    case BeforeName::kBreaksAlways: Write("\n\n"); break;
  }
  if (prompting) {
    Write(Message(table_.namePrompt));
    if (!console_.ReadLine(fontName_, kMaxNameLength) && fontName_.empty()) {
      inputEnded_ = true;
      return false;
    }
  } else {
    fontName_ = args[0].substr(0, kMaxNameLength);
  }
  if (!dos::HasExtension(fontName_)) fontName_ += ".chr";

  dos::OpenFailure failure = dos::OpenFailure::kOther;
  font_ = disk_.Open(fontName_, failure);
  if (!font_) {
    WriteOwnLine(Message(table_.openFailed) + table_.openFailedBracket + fontName_ + ")");
    WriteOwnLine(Text(WhyNotOpened(failure)));
    return false;
  }
  return true;
}

bool ToolFrame::CreateTempFont() {
  // The rename at the end replaces the real font, so a link to it stays a link, and the temporary
  // file lies beside the real font: on its file system, and under the name every other run on that
  // font uses too. A name that is no link keeps the user's spelling, which the complaint shows.
  const std::string target = disk_.ResolveLinks(fontName_);
  const std::string name = TempFontName(target);
  try {
    temp_ = disk_.CreateTemp(target, name);
  } catch (const dos::RuntimeError& e) {
    // Nothing was created or changed: a file held by another run, a folder or a link under the
    // name, or the font itself ("X.tmp") all stay as they are.
    std::string complaint = Message(table_.tempFailed) + table_.tempFailedBracket + name + ")";
    if (table_.tempFailedAfter != 0) complaint += Message(table_.tempFailedAfter);
    WriteOwnLine(complaint);
    if (e.code() == dos::kSharingViolation) WriteOwnLine(Text(ToolText::kTempInUse));
    return false;
  }
  return true;
}

ToolFrame::Header ToolFrame::CheckFontHeader(bool copy) {
  std::uint8_t signature[chr::kSignatureSize];
  std::size_t got = font_->reader().Read(signature, chr::kSignatureSize);
  if (copy) temp_->writer().Write(std::span(signature, got));
  // A file shorter than the signature is no font, even when its first 17 bytes match.
  if (got < chr::kSignatureSize || !chr::HasSignature(signature)) return Header::kNotAFont;
  if (!copy) return Header::kFont;

  auto status = chr::ReadCharRecord(font_->reader(), record_).status;
  if (status == chr::ReadStatus::kEndOfFile) return Header::kFont;  // a font of no records
  ShowCode(record_.charCode);
  if (status != chr::ReadStatus::kRecord) {
    WriteOwnLine(Text(ToolText::kCutOff, std::to_string(record_.charCode)));
    return Header::kCutOff;
  }
  chr::WriteCharRecord(temp_->writer(), record_);
  return Header::kFont;
}

void ToolFrame::ShowCode(std::uint8_t code) {
  GotoXY(kProgressColumn, kProgressRow);
  Write(std::to_string(code) + "  ");
}

void ToolFrame::ShowProgressLabel() {
  GotoXY(1, kProgressRow);
  Write(Message(table_.progressLabel));
}

bool ToolFrame::ReadCharRecord() {
  auto status = chr::ReadCharRecord(font_->reader(), record_, chr::kMaxReadShapeBytes).status;
  ShowCode(record_.charCode);
  switch (status) {
    case chr::ReadStatus::kRecord: return true;
    case chr::ReadStatus::kTooLong:
      WriteOwnLine(Text(ToolText::kRecordTooLong, std::to_string(record_.charCode)));
      return false;
    default: WriteOwnLine(Text(ToolText::kCutOff, std::to_string(record_.charCode))); return false;
  }
}

void ToolFrame::WriteCharRecord() { chr::WriteCharRecord(temp_->writer(), record_); }

void ToolFrame::ReplaceFont() {
  font_->Close();
  font_.reset();
  // The temporary file reaches the disk before it takes the font's place in one atomic rename:
  // at no moment is the font missing or half-written.
  temp_->Replace();
  temp_.reset();
}

bool ToolFrame::RecordPass(const std::function<std::optional<std::string>(chr::CharRecord&)>& process) {
  while (!font_->reader().AtEnd()) {
    if (!ReadCharRecord()) return false;
    if (auto refusal = process(record_)) {
      WriteOwnLine(*refusal);
      return false;
    }
    WriteCharRecord();
  }
  ReplaceFont();
  return true;
}

void ToolFrame::CloseFont() {
  if (font_) font_->Close();
  font_.reset();
}

}  // namespace adjust
