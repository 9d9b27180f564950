#include "fonttools/adjust/tool_frame.h"

#include <filesystem>
#include <system_error>

#include "fonttools/format/rounding.h"
#include "platform/dos/runtime_error.h"

namespace adjust {

//                         key         t1  t2       t3        before name                   name open       temp             label not font
const ToolTable kFntlineTable{"FNTLINE", 8, {9, 13}, {10, 11}, BeforeName::kCursorToRow5, 3, 4, "(", 5, "(", 6, 7, 14};
const ToolTable kFntspaceTable{"FNTSPACE", 8, {9, 10}, {11, 12}, BeforeName::kBreaksWhenPrompting, 2, 3, " (", 4, " (", 0, 7, 14};
const ToolTable kFntsizeTable{"FNTSIZE", 7, {8, 9}, {10, 11}, BeforeName::kBreaksAlways, 2, 3, " (", 0, "", 0, 0, 13};

namespace {

std::string CutOffText(std::uint8_t code) {
  return "Zeichensatz endet mitten in Zeichen " + std::to_string(code) + " - nicht geaendert";
}

std::string TooLongText(std::uint8_t code) {
  return "Zeichen " + std::to_string(code) + " zu lang (ueber 3000 Bytes) - Zeichensatz nicht geaendert";
}

}  // namespace

int TitleColumn(std::size_t length) {
  int column = 40 - static_cast<int>(chr::RoundHalfEven(static_cast<double>(length) / 2));
  return column < 1 ? 1 : column;
}

std::string TempFontName(const std::string& fontName) {
  auto dot = fontName.find('.');
  return (dot == std::string::npos ? fontName + "." : fontName.substr(0, dot + 1)) + "tmp";
}

ToolFrame::ToolFrame(const ToolTable& table, dos::Console& console) : table_(table), console_(console) {
  record_.shapeBytes.reserve(chr::kMaxReadShapeBytes);
}

ToolFrame::~ToolFrame() { Abandon(); }

void ToolFrame::Abandon() {
  reader_.reset();
  font_.reset();
  if (temp_) {
    temp_.reset();  // closes the file; its buffered bytes are dropped with it
    dos::RemoveFile(tempName_);
  }
}

bool ToolFrame::StartUp() {
  console_.ClearScreen();
  midLine_ = false;
  return settings_.InitSettings(table_.programKey, console_);
}

void ToolFrame::Write(const std::string& text) {
  console_.Write(text);
  if (!text.empty()) midLine_ = text.back() != '\n';
}

void ToolFrame::WriteOwnLine(const std::string& text) {
  if (midLine_) console_.Write("\n");
  console_.WriteLine(text);
  midLine_ = false;
}

void ToolFrame::GotoXY(int column, int row) {
  console_.GotoXY(column, row);
  midLine_ = column > 1;
}

std::string ToolFrame::ReadAnswer() {
  std::string answer;
  console_.ReadLine(answer, kMaxAnswerLength);
  midLine_ = false;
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
    console_.ReadLine(fontName_, kMaxNameLength);
    midLine_ = false;
  } else {
    fontName_ = args[0].substr(0, kMaxNameLength);
  }
  if (fontName_.find('.') == std::string::npos) fontName_ += ".chr";

  font_ = dos::PatchFile::TryOpen(fontName_);
  if (font_) {
    try {
      reader_.emplace(dos::ByteReader::Open(fontName_));
    } catch (const dos::RuntimeError&) {
      font_.reset();
    }
  }
  if (!font_) {
    WriteOwnLine(Message(table_.openFailed) + table_.openFailedBracket + fontName_ + ")");
    return false;
  }
  return true;
}

bool ToolFrame::CreateTempFont() {
  std::string name = TempFontName(fontName_);
  // A font whose own name is its temporary name ("X.tmp") would be emptied by creating the
  // temporary file: refused like any temporary file that cannot be created.
  std::error_code ec;
  bool isTheFont = std::filesystem::equivalent(dos::NativePath(name), dos::NativePath(fontName_), ec);
  if (!isTheFont) {
    try {
      temp_.emplace(dos::ByteWriter::Create(name));
      tempName_ = name;
    } catch (const dos::RuntimeError&) {
    }
  }
  if (!temp_) {
    std::string complaint = Message(table_.tempFailed) + table_.tempFailedBracket + name + ")";
    if (table_.tempFailedAfter != 0) complaint += Message(table_.tempFailedAfter);
    WriteOwnLine(complaint);
    return false;
  }
  return true;
}

ToolFrame::Header ToolFrame::CheckFontHeader(bool copy) {
  std::uint8_t signature[chr::kSignatureSize];
  std::size_t got = reader_->Read(signature, chr::kSignatureSize);
  if (copy) temp_->Write(std::span(signature, got));
  // A file shorter than the signature is no font, even when its first 17 bytes match.
  if (got < chr::kSignatureSize || !chr::HasSignature(signature)) return Header::kNotAFont;
  if (!copy) return Header::kFont;

  auto status = chr::ReadCharRecord(*reader_, record_).status;
  if (status == chr::ReadStatus::kEndOfFile) return Header::kFont;  // a font of no records
  ShowCode(record_.charCode);
  if (status != chr::ReadStatus::kRecord) {
    WriteOwnLine(CutOffText(record_.charCode));
    return Header::kCutOff;
  }
  chr::WriteCharRecord(*temp_, record_);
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
  auto status = chr::ReadCharRecord(*reader_, record_, chr::kMaxReadShapeBytes).status;
  ShowCode(record_.charCode);
  switch (status) {
    case chr::ReadStatus::kRecord: return true;
    case chr::ReadStatus::kTooLong: WriteOwnLine(TooLongText(record_.charCode)); return false;
    default: WriteOwnLine(CutOffText(record_.charCode)); return false;
  }
}

void ToolFrame::WriteCharRecord() { chr::WriteCharRecord(*temp_, record_); }

void ToolFrame::ReplaceFont() {
  // The temporary file reaches the disk before it takes the font's place in one atomic rename:
  // at no moment is the font missing or half-written.
  temp_->Sync();
  temp_->Close();
  reader_.reset();
  font_->Close();
  font_.reset();
  dos::ReplaceFile(tempName_, fontName_);
  temp_.reset();
}

bool ToolFrame::RecordPass(const std::function<std::optional<std::string>(chr::CharRecord&)>& process) {
  while (!reader_->AtEnd()) {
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
  reader_.reset();
  if (font_) font_->Close();
  font_.reset();
}

}  // namespace adjust
