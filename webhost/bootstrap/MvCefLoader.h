#pragma once
// Starting the browser framework in a process: the sub-process entry of MorviaWebHost and the
// browser-process start of the host application apply the same settings, switches and events.
// The loader owns the process's one application object (GlobalCEFApp) from the start call until
// closeProcess.

#include <string>
#include <vector>

class TCefLoader {
 public:
  // MorviaWebHost: prepares the application object and runs the framework's sub-process entry,
  // which returns when the sub-process is to end.
  static void startSubProcess();
  // The host application, once before it creates any browser. When the framework cannot be
  // started, the application object is freed again: GlobalCEFApp is then null.
  static void startMainProcess(const std::string& userLocalAppDataPath, const std::string& isoLanguage);
  // Frees the application object, which shuts the framework down when it was started; nothing
  // when there is none.
  static void closeProcess();

  TCefLoader() = delete;

 private:
  static void applySettings(const std::string& userDataDefault, const std::string& localeDefault);
  static std::string getArgumentValue(const std::string& name, const std::string& defaultValue);
  static void setFixedOptions();
  static void setCallbacks();
};

// The value of the argument `name` in `args`, as getArgumentValue finds it: the first argument that
// begins with "-" or "/" followed by "-<name>=" (letter case ignored) decides; a ":" right after the
// "=" is skipped; `defaultValue` when none matches.
std::string FindArgumentValue(const std::vector<std::string>& args, const std::string& name,
                              const std::string& defaultValue);

// The sub-process executable the browser process names.
extern const char* const kWebHostExecutable;
