#pragma once
// The installation settings shared by the font adjustment tools: where the CAD installation is
// (MORVIA), what its ZORV.CFG says, and the tool's message file in the configured language, from
// which every screen text is taken by number.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/console.h"
#include "platform/dos/disk.h"

namespace settings {

// The languages the tools carry texts of their own in (texts that no message number covers).
enum class Language { kGerman, kEnglish };

// The language of a language folder, read from its name (the last component): English for a name
// beginning with "EN" (ENG, ENU, ENGLISH) or for US, USA, UK, GB; German, the system's own language,
// for every other name, also when no language folder is configured.
Language LanguageOfFolder(std::string_view languageDir);

// Text n of a message file (fixed records of 62 bytes, the terminator in byte 0 of the file);
// nullopt when the file cannot be opened or holds no such record, or the record's text has no
// terminator.
std::optional<std::string> ReadMessageRecord(dos::Disk& disk, const std::string& path, std::int16_t n);

class Settings {
 public:
  // Locates the installation and the message file of the tool named `programKey` ("FNTLINE",
  // "FNTSPACE", "FNTSIZE"). On false it has written its one-line complaint to `console` and the
  // tool ends. Its files are read on `disk`, now and later.
  bool InitSettings(std::string_view programKey, dos::Console& console, dos::Disk& disk);

  // Message number n of the tool's message file. Never fails: when the message cannot be found,
  // a complaint text naming the file (or "[n]") comes back in its place.
  std::string MessageText(std::int16_t n) const;

  // Text n of the file `fileName` in the language folder, which has the layout of a message file;
  // nullopt when the file, the record or its terminator is missing, or the text is empty. For texts
  // a tool carries itself in every language and an installation may word in its own.
  std::optional<std::string> LanguageText(std::string_view fileName, std::int16_t n) const;
  // The installation's language, from the name of its language folder (LanguageOfFolder).
  Language language() const { return LanguageOfFolder(languageDir_); }

  // The installation directory, ending in a separator.
  const std::string& InstallDir() const { return installDir_; }
  // The language folder (the installation directory when none is configured), ending in a separator.
  const std::string& LanguageDir() const { return languageDir_; }
  const std::string& MessageFilePath() const { return messageFilePath_; }

 private:
  dos::Disk* disk_ = &dos::RealDisk();
  std::string installDir_;
  std::string languageDir_;
  std::string messageFilePath_;
};

}  // namespace settings
