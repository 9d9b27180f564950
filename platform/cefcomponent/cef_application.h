#pragma once
// The application object of the browser framework's component layer: properties that become the
// framework's settings and command-line switches, the four events the web host binds, and the two
// ways of starting the framework. There is one per process, kept in the process's application slot
// (GlobalCEFApp).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/cef/cef_app.h"
#include "platform/cef/cef_process_message.h"

// A path that cannot be joined: it holds a character no path may contain.
class EInvalidPath : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TCefApplication {
 public:
  using TOnWebKitInitialized = std::function<void()>;
  using TOnProcessMessageReceived =
      std::function<void(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId sourceProcess,
                         CefRefPtr<CefProcessMessage> message, bool& handled)>;
  using TOnRegCustomSchemes = std::function<void(CefRawPtr<CefSchemeRegistrar> registrar)>;
  using TOnContextInitialized = std::function<void()>;

  TCefApplication();
  // Shuts the framework down when this object started it, and detaches its library.
  ~TCefApplication();
  TCefApplication(const TCefApplication&) = delete;
  TCefApplication& operator=(const TCefApplication&) = delete;

  // Folder and file properties. A relative path is taken against the executable's folder and
  // canonicalised; the three framework folders become empty when they do not exist.
  void SetBrowserSubprocessPath(const std::string& path);
  const std::string& BrowserSubprocessPath() const { return browserSubprocessPath_; }
  void SetFrameworkDirPath(const std::string& path);
  const std::string& FrameworkDirPath() const { return frameworkDirPath_; }
  void SetResourcesDirPath(const std::string& path);
  const std::string& ResourcesDirPath() const { return resourcesDirPath_; }
  void SetLocalesDirPath(const std::string& path);
  const std::string& LocalesDirPath() const { return localesDirPath_; }
  void SetCache(const std::string& path);
  const std::string& Cache() const { return cache_; }
  void SetLogFile(const std::string& path);
  const std::string& LogFile() const { return logFile_; }

  void SetLocale(const std::string& locale) { locale_ = locale; }
  const std::string& Locale() const { return locale_; }
  void SetLogSeverity(int severity) { logSeverity_ = severity; }
  int LogSeverity() const { return logSeverity_; }
  void SetEnableGPU(bool on) { enableGPU_ = on; }
  bool EnableGPU() const { return enableGPU_; }
  void SetSingleProcess(bool on) { singleProcess_ = on; }
  bool SingleProcess() const { return singleProcess_; }
  void SetAcceptLanguageList(const std::string& list) { acceptLanguageList_ = list; }
  const std::string& AcceptLanguageList() const { return acceptLanguageList_; }
  // Switches: --disable-web-security, --allow-file-access-from-files,
  // --allow-universal-access-from-files.
  void SetDisableWebSecurity(bool on) { disableWebSecurity_ = on; }
  bool DisableWebSecurity() const { return disableWebSecurity_; }
  void SetAllowFileAccessFromFiles(bool on) { allowFileAccessFromFiles_ = on; }
  bool AllowFileAccessFromFiles() const { return allowFileAccessFromFiles_; }
  void SetAllowUniversalAccessFromFileUrls(bool on) { allowUniversalAccessFromFileUrls_ = on; }
  bool AllowUniversalAccessFromFileUrls() const { return allowUniversalAccessFromFileUrls_; }

  // A further switch for the framework's command line; a name without the leading "--" gets it.
  void AddCustomCommandLine(const std::string& commandLine, const std::string& value = "");

  // The events. Each is raised only in the kind of process the framework raises it in.
  TOnWebKitInitialized OnWebKitInitialized;            // render process, once
  TOnProcessMessageReceived OnProcessMessageReceived;  // render process, per browser message
  TOnRegCustomSchemes OnRegCustomSchemes;              // every process, at start
  TOnContextInitialized OnContextInitialized;          // browser process, once ready

  // Loads the framework library (from FrameworkDirPath, or by its bare name when that is empty)
  // and runs the sub-process entry, which blocks while the framework runs this sub-process.
  // False when the library could not be loaded or this is no sub-process.
  bool StartSubProcess();
  // Loads the library and starts the framework for the browser process. False on failure.
  bool StartMainProcess();
  // For tests: starts a render process's side in this process (see cef_test_support.h) with
  // `argv` as its command line.
  bool StartRendererForTesting(const std::vector<std::string>& argv);

  bool LibLoaded() const { return libLoaded_; }
  // "renderer", "gpu-process", ... from the "--type" switch; empty in the browser process.
  const std::string& ProcessType() const { return processType_; }

  // The framework's settings and the switches this object adds, as they would be handed over.
  CefSettings BuildSettings() const;
  std::vector<std::pair<std::string, std::string>> BuildSwitches() const;

 private:
  class App;
  bool LoadLibrary();
  CefMainArgs MainArgs(const std::vector<std::string>& args);

  std::string browserSubprocessPath_, frameworkDirPath_, resourcesDirPath_, localesDirPath_, cache_, logFile_;
  std::string locale_, acceptLanguageList_;
  int logSeverity_ = 0;
  bool enableGPU_ = true, singleProcess_ = false, disableWebSecurity_ = false;
  bool allowFileAccessFromFiles_ = false, allowUniversalAccessFromFileUrls_ = false;
  std::vector<std::pair<std::string, std::string>> customSwitches_;

  bool libLoaded_ = false;
  bool initialized_ = false;
  std::string processType_;
  std::vector<std::string> argStore_;
  std::vector<char*> argv_;
};

// The process's one application object (null when there is none).
extern TCefApplication* GlobalCEFApp;

// Registers a JavaScript extension through the framework, refused without asking it unless the
// library is loaded, this is a render process (or the framework runs in one process), and both the
// name and the text are non-empty.
bool CefRegisterExtensionChecked(const std::string& name, const std::string& code, CefRefPtr<CefV8Handler> handler);

// Joins two path parts: the second alone when the first is empty, appended when the first ends with
// a separator, otherwise with a separator between. Throws EInvalidPath when either part holds a
// control character, '"', '<', '>' or '|'.
std::string JoinPath(const std::string& first, const std::string& second);

// A path as the framework gets it: relative paths against `base`, canonicalised (only for paths
// of at most 260 characters that are neither "\\?\" nor UNC paths); with `mustExist`, a folder
// that does not exist becomes empty. An empty path stays empty.
std::string NormalizePath(const std::string& path, const std::string& base, bool mustExist);
