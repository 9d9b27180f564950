/*
 * Turns the properties of a TCefApplication into the settings, switches and argument array the
 * framework takes, and starts the framework as browser process, sub-process or, in tests, render
 * process. Each start records the process type, loads the library, then builds an App that copies
 * the events and switches, so these must be set beforehand. Paths are normalised when they are
 * set, not when they are used. The loaded flag and process type kept by a start later decide
 * whether a JavaScript extension may be registered.
 */
#include "platform/cefcomponent/cef_application.h"

#include <filesystem>

#include "platform/cef/cef_library.h"
#include "platform/cef/cef_test_support.h"
#include "platform/cef/cef_v8.h"
#include "platform/desktop/desktop.h"

// The constructor does not fill this slot; the code that creates the application object has to.
TCefApplication* GlobalCEFApp = nullptr;

namespace {

// Compared with the size in bytes: a path of 260 is still canonicalised, one of 261 is left as
// given.
constexpr std::size_t kMaxNormalizedPath = 260;

// Both kinds count on every platform, so joining "cefLib\" and "locales" adds no second separator
// on Linux either.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// Outside Windows a backslash is an ordinary file name character to std::filesystem, so
// "cefLib\locales" would otherwise be one name instead of two levels.
std::string NativeSeparators(std::string path) {
#ifndef _WIN32
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
#endif
  return path;
}

// The "--type" switch of an argument list: the kind of sub-process.
std::string ProcessTypeOf(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    // The prefix is seven characters long, so "--type=renderer" gives "renderer". The first match
    // wins.
    if (arg.rfind("--type=", 0) == 0) return arg.substr(7);
  }
  return {};
}

}  // namespace

std::string JoinPath(const std::string& first, const std::string& second) {
  // Both parts are checked before any return, so a bad second part throws even when the first is
  // empty.
  for (const std::string* part : {&first, &second}) {
    for (char c : *part) {
      // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and
      // would be refused as control characters.
      if (static_cast<unsigned char>(c) < 32 || c == '"' || c == '<' || c == '>' || c == '|') {
        throw EInvalidPath("invalid character in path: " + *part);
      }
    }
  }
  if (first.empty()) return second;
  if (IsSeparator(first.back())) return first + second;
  return first + kSeparator + second;
}

std::string NormalizePath(const std::string& path, const std::string& base, bool mustExist) {
  // Joining an empty path to the base would yield the base folder itself, and an unset property
  // would look set.
  if (path.empty()) return path;
  std::string result = path;
  const bool extended = path.rfind("\\\\?\\", 0) == 0;
  // Either separator counts, so "//server/share" is left alone as well.
  const bool unc = path.size() > 1 && IsSeparator(path[0]) && IsSeparator(path[1]);
  if (path.size() <= kMaxNormalizedPath && !extended && !unc) {
    std::filesystem::path p(NativeSeparators(path));
    if (p.is_relative()) p = std::filesystem::path(NativeSeparators(base)) / p;
    // This works on the text alone and follows no links. With base "/app/bin/", "./x/../cefLib/"
    // becomes "/app/bin/cefLib/", keeping its final separator.
    result = p.lexically_normal().string();
  }
  if (mustExist) {
    std::error_code ec;
    // The error code overload makes a failed lookup count as a missing folder instead of throwing.
    // A plain file gives an empty result too.
    if (!std::filesystem::is_directory(NativeSeparators(result), ec)) return {};
  }
  return result;
}

// The framework's view of the application object: it forwards the framework's calls to the bound
// events, and adds the switches. It holds copies, since the framework may keep it after the
// application object is gone.
class TCefApplication::App : public CefApp, public CefBrowserProcessHandler, public CefRenderProcessHandler {
 public:
  // An event bound or a switch added after this point does not reach the framework.
  explicit App(const TCefApplication& owner)
      : onWebKitInitialized_(owner.OnWebKitInitialized),
        onProcessMessageReceived_(owner.OnProcessMessageReceived),
        onRegCustomSchemes_(owner.OnRegCustomSchemes),
        onContextInitialized_(owner.OnContextInitialized),
        switches_(owner.BuildSwitches()) {}

  void OnBeforeCommandLineProcessing(const CefString&, CefRefPtr<CefCommandLine> commandLine) override {
    for (const auto& [name, value] : switches_) {
      // An empty value means a bare switch: "disable-gpu" becomes --disable-gpu, while "use-angle"
      // with "gles" becomes --use-angle=gles.
      if (value.empty()) {
        commandLine->AppendSwitch(name);
      } else {
        commandLine->AppendSwitchWithValue(name, value);
      }
    }
  }
  void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) override {
    if (onRegCustomSchemes_) onRegCustomSchemes_(registrar);
  }
  // The object is its own handler, so the returned reference shares its count and keeps the whole
  // App alive.
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }

  void OnContextInitialized() override {
    if (onContextInitialized_) onContextInitialized_();
  }
  void OnWebKitInitialized() override {
    if (onWebKitInitialized_) onWebKitInitialized_();
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId source,
                                CefRefPtr<CefProcessMessage> message) override {
    // Stays false when no event is bound or the event leaves it untouched, which reports the
    // message as not handled.
    bool handled = false;
    if (onProcessMessageReceived_) onProcessMessageReceived_(browser, frame, source, message, handled);
    return handled;
  }

 private:
  TOnWebKitInitialized onWebKitInitialized_;
  TOnProcessMessageReceived onProcessMessageReceived_;
  TOnRegCustomSchemes onRegCustomSchemes_;
  TOnContextInitialized onContextInitialized_;
  std::vector<std::pair<std::string, std::string>> switches_;
  IMPLEMENT_REFCOUNTING(App);
};

TCefApplication::TCefApplication() = default;

TCefApplication::~TCefApplication() {
  // Shutdown goes through the library's entry table, so it must come before the unload. A
  // sub-process never sets initialized_ and only unloads.
  if (initialized_) CefShutdown();
  if (libLoaded_) CefUnloadLibrary();
}

void TCefApplication::SetBrowserSubprocessPath(const std::string& path) {
  // The existence check accepts only directories and would empty a path that names a file, hence
  // false.
  browserSubprocessPath_ = NormalizePath(path, desktop::ExecutableFolder(), false);
}
void TCefApplication::SetFrameworkDirPath(const std::string& path) {
  frameworkDirPath_ = NormalizePath(path, desktop::ExecutableFolder(), true);
}
void TCefApplication::SetResourcesDirPath(const std::string& path) {
  resourcesDirPath_ = NormalizePath(path, desktop::ExecutableFolder(), true);
}
void TCefApplication::SetLocalesDirPath(const std::string& path) {
  localesDirPath_ = NormalizePath(path, desktop::ExecutableFolder(), true);
}
void TCefApplication::SetCache(const std::string& path) {
  cache_ = NormalizePath(path, desktop::ExecutableFolder(), false);
}
void TCefApplication::SetLogFile(const std::string& path) {
  logFile_ = NormalizePath(path, desktop::ExecutableFolder(), false);
}

void TCefApplication::AddCustomCommandLine(const std::string& commandLine, const std::string& value) {
  std::string name = commandLine.rfind("--", 0) == 0 ? commandLine.substr(2) : commandLine;
  customSwitches_.emplace_back(std::move(name), value);
}

std::vector<std::pair<std::string, std::string>> TCefApplication::BuildSwitches() const {
  // Names without the leading "--", as the framework's command line takes them.
  std::vector<std::pair<std::string, std::string>> switches;
  // This property is on by default, so its switches are added when it is off, unlike those below.
  if (!enableGPU_) {
    switches.emplace_back("disable-gpu", "");
    switches.emplace_back("disable-gpu-compositing", "");
  }
  if (singleProcess_) switches.emplace_back("single-process", "");
  if (disableWebSecurity_) switches.emplace_back("disable-web-security", "");
  if (allowFileAccessFromFiles_) switches.emplace_back("allow-file-access-from-files", "");
  if (allowUniversalAccessFromFileUrls_) switches.emplace_back("allow-universal-access-from-files", "");
  // Custom switches come last and are not compared with the ones above, so a name can appear
  // twice.
  switches.insert(switches.end(), customSwitches_.begin(), customSwitches_.end());
  return switches;
}

CefSettings TCefApplication::BuildSettings() const {
  CefSettings settings;
  // Fixed here; no property changes it.
  settings.no_sandbox = true;
  settings.browser_subprocess_path = browserSubprocessPath_;
  settings.framework_dir_path = frameworkDirPath_;
  settings.resources_dir_path = resourcesDirPath_;
  settings.locales_dir_path = localesDirPath_;
  settings.locale = locale_;
  settings.cache_path = cache_;
  settings.log_file = logFile_;
  // The number must be one the enumeration has; 99, for example, is LOGSEVERITY_DISABLE.
  settings.log_severity = static_cast<cef_log_severity_t>(logSeverity_);
  settings.accept_language_list = acceptLanguageList_;
  return settings;
}

bool TCefApplication::LoadLibrary() {
  // A failed load leaves the flag false, so the next start tries again. After a success, a new
  // framework folder has no effect.
  if (!libLoaded_) libLoaded_ = CefLoadLibrary(frameworkDirPath_);
  return libLoaded_;
}

CefMainArgs TCefApplication::MainArgs(const std::vector<std::string>& args) {
  // The result points into these two members, so it holds until the next call or the end of this
  // object. The strings must all be stored before their addresses are taken, because a growing
  // vector moves them.
  argStore_.clear();
  // Stands in for the program name that argv[0] holds, since the arguments are taken without it.
  argStore_.push_back(desktop::ExecutableFolder() + "program");
  argStore_.insert(argStore_.end(), args.begin(), args.end());
  argv_.clear();
  for (std::string& arg : argStore_) argv_.push_back(arg.data());
  // The closing null is not counted: two arguments give a count of 3 and four pointers.
  argv_.push_back(nullptr);
  return CefMainArgs(static_cast<int>(argStore_.size()), argv_.data());
}

bool TCefApplication::StartSubProcess() {
  const std::vector<std::string> args = desktop::ProcessArguments();
  processType_ = ProcessTypeOf(args);
  if (!LoadLibrary()) return false;
  CefRefPtr<CefApp> app = new App(*this);
  // A negative result means this process is no sub-process; otherwise the call returns once the
  // sub-process has finished.
  return CefExecuteProcess(MainArgs(args), app) >= 0;
}

bool TCefApplication::StartMainProcess() {
  processType_.clear();
  if (!LoadLibrary()) return false;
  CefRefPtr<CefApp> app = new App(*this);
  // Keeping the result lets the destructor shut down only a framework that did start.
  initialized_ = CefInitialize(MainArgs(desktop::ProcessArguments()), BuildSettings(), app);
  return initialized_;
}

bool TCefApplication::StartRendererForTesting(const std::vector<std::string>& argv) {
  // Here argv includes the program name, which is skipped; the test for empty keeps the iterator
  // from passing the end.
  std::vector<std::string> args(argv.begin() + (argv.empty() ? 0 : 1), argv.end());
  processType_ = ProcessTypeOf(args);
  if (processType_.empty()) processType_ = "renderer";
  if (!LoadLibrary()) return false;
  std::vector<CefString> cefArgv(argv.begin(), argv.end());
  if (cefArgv.empty()) cefArgv.push_back("renderer");
  return CefTestStartRenderer(new App(*this), cefArgv);
}

bool CefRegisterExtensionChecked(const std::string& name, const std::string& code, CefRefPtr<CefV8Handler> handler) {
  if (!GlobalCEFApp || !GlobalCEFApp->LibLoaded()) return false;
  // With a single process the type is empty, as in any browser process, so that mode needs its own
  // test.
  if (GlobalCEFApp->ProcessType() != "renderer" && !GlobalCEFApp->SingleProcess()) return false;
  if (name.empty() || code.empty()) return false;
  return CefRegisterExtension(name, code, handler);
}
