/*
 * Supplies the wording of a message in two stages. ToolTextFor first asks the settings for the
 * installation's own text and, when there is none, takes the one BuiltInText finds in a constant
 * table by ToolText value and language. The placeholder is filled in last, so both sources are
 * treated alike.
 */
#include "fonttools/adjust/tool_texts.h"

#include <optional>

namespace adjust {

namespace {

// Rows are found by their `text` value, not by position, so their order is free. The pointers are
// to string literals, which live as long as the program.
struct Wording {
  ToolText text;
  const char* english;
  const char* german;
};

// Each within the 60 characters of a message record once "%1" is a code of up to 3 digits, so an
// installation can copy them into FNTTOOLS.MSG (the German refusals keep the wording they always
// had, some of it longer).
constexpr Wording kWordings[] = {
    {ToolText::kCutOff, "Font ends inside character %1 - font left unchanged",
     "Zeichensatz endet mitten in Zeichen %1 - nicht geaendert"},
    {ToolText::kRecordTooLong, "Character %1 over 3000 bytes long - font left unchanged",
     "Zeichen %1 zu lang (ueber 3000 Bytes) - Zeichensatz nicht geaendert"},
    {ToolText::kNoShapeBytes, "Character %1 has no shape bytes - font left unchanged",
     "Zeichen %1 ohne Formbytes - Zeichensatz nicht geaendert"},
    {ToolText::kTooLongToWiden, "Character %1 over 2998 bytes long - font left unchanged",
     "Zeichen %1 zu lang (ueber 2998 Bytes) - Zeichensatz nicht geaendert"},
    {ToolText::kAdvanceTooFar, "Character %1: advance over 32767 - font left unchanged",
     "Zeichen %1: Breite ueber 32767 - Zeichensatz nicht geaendert"},
    {ToolText::kDividesByZero, "Line feed divides by 0 - font left unchanged",
     "Zeilenvorschub teilt durch 0 - Zeichensatz nicht geaendert"},
    {ToolText::kLineSpacingTooFar, "Line spacing over 32767 - font left unchanged",
     "Zeilenabstand ueber 32767 - Zeichensatz nicht geaendert"},
    {ToolText::kFirstValueZero, "First value 0 not allowed - font left unchanged",
     "Erster Wert 0 nicht erlaubt - Zeichensatz nicht geaendert"},
    {ToolText::kFontTooShort, "Font shorter than 41 bytes - font left unchanged",
     "Zeichensatz zu kurz (unter 41 Bytes) - nicht geaendert"},
    {ToolText::kSizeOutOfRange, "Size outside 0 to 255 - font left unchanged",
     "Groesse ausserhalb 0 bis 255 - Zeichensatz nicht geaendert"},
    {ToolText::kTempInUse, "Another font tool run is using it - font left unchanged",
     "Ein anderer Lauf benutzt sie - Zeichensatz unveraendert"},
    {ToolText::kNotFound, "The file does not exist", "Die Datei ist nicht vorhanden"},
    {ToolText::kPathNotFound, "The folder does not exist", "Das Verzeichnis ist nicht vorhanden"},
    {ToolText::kAccessDenied, "Access denied (read-only, or no permission)",
     "Zugriff verweigert (schreibgeschuetzt oder keine Rechte)"},
    {ToolText::kNotRegularFile, "Not a regular file (a folder or a device)",
     "Keine gewoehnliche Datei (Verzeichnis oder Geraet)"},
    {ToolText::kInUse, "The file is in use by another program", "Die Datei wird von einem anderen Programm benutzt"},
    {ToolText::kCannotOpen, "The file cannot be opened for reading and writing",
     "Die Datei ist nicht zum Lesen und Schreiben zu oeffnen"},
};

}  // namespace

// A linear search of the table. Any language other than kEnglish gets the German wording. The view
// points at a literal, so it stays valid after the call.
std::string_view BuiltInText(ToolText text, settings::Language language) {
  for (const Wording& w : kWordings) {
    if (w.text == text) return language == settings::Language::kEnglish ? w.english : w.german;
  }
  // Reached only for a value without a row in kWordings: a new ToolText needs its row there to
  // have a built-in wording.
  return {};
}

std::string ToolTextFor(const settings::Settings& settings, ToolText text, std::string_view value) {
  // The enum's value is the record number asked for, so renumbering ToolText would pair installed
  // files with the wrong texts.
  std::optional<std::string> own = settings.LanguageText(kToolTextsFile, static_cast<std::int16_t>(text));
  std::string result = own ? *own : std::string(BuiltInText(text, settings.language()));
  // Only the first "%1" is replaced: kCutOff with "65" begins "Font ends inside character 65". A
  // text without the mark stays as it is and `value` is dropped.
  if (auto at = result.find("%1"); at != std::string::npos) result.replace(at, 2, value);
  return result;
}

}  // namespace adjust
