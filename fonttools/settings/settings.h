#pragma once
// The installation settings shared by the font adjustment tools: where the CAD installation is
// (MORVIA), what its ZORV.CFG says, and the tool's message file in the configured language, from
// which every screen text is taken by number.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/console.h"

namespace settings {

class Settings {
 public:
  // Locates the installation and the message file of the tool named `programKey` ("FNTLINE",
  // "FNTSPACE", "FNTSIZE"). On false it has written its one-line complaint to `console` and the
  // tool ends.
  bool InitSettings(std::string_view programKey, dos::Console& console);

  // Message number n of the tool's message file. Never fails: when the message cannot be found,
  // a complaint text naming the file (or "[n]") comes back in its place.
  std::string MessageText(std::int16_t n) const;

  // The installation directory, ending in a separator.
  const std::string& InstallDir() const { return installDir_; }
  const std::string& MessageFilePath() const { return messageFilePath_; }

 private:
  std::string installDir_;
  std::string messageFilePath_;
};

}  // namespace settings
