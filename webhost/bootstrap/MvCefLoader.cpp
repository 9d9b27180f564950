/*
 * Creates the process's TCefApplication, configures it and starts the framework in one of two
 * roles. Both roles run applySettings before the start call, because the framework takes its
 * settings and registers custom schemes while starting. Command-line arguments can replace some
 * defaults; the fixed options and callbacks are then the same for both. closeProcess serves a
 * failed start, an explicit close and process end alike, and empties the global slot so that the
 * object is deleted once.
 */
#include "webhost/bootstrap/MvCefLoader.h"

#include "platform/cefcomponent/cef_application.h"
#include "platform/desktop/desktop.h"
#include "platform/os/os.h"
#include "webhost/bridge/MvCefRenderProcessHandler.h"
#include "webhost/scheme/MvCefAppSchemeHandler.h"

#ifdef _WIN32
const char* const kWebHostExecutable = "MorviaWebHost.exe";
#else
const char* const kWebHostExecutable = "MorviaWebHost";
#endif

namespace {

const char* const kFrameworkFolder = "cefLib\\";
const char* const kAcceptLanguages = "de-DE,de;q=0.9,en-US;q=0.8,en;q=0.7;fr-FR,fr;q=0.6";

// The four event handlers, as one reference-counted object without state; the application object
// keeps it alive through the events that call it.
class TCefLoaderEvents : public CefBaseRefCounted {
 public:
  void WebKitInitialized() { RegisterBridgeExtensions(); }
  void ProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId source,
                              CefRefPtr<CefProcessMessage> message, bool& handled) {
    RouteBrowserMessage(browser, frame, source, message, handled);
  }
  void RegCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) { RegisterAppScheme(registrar); }
  void ContextInitialized() { RegisterAppSchemeHandlerFactory(); }

  IMPLEMENT_REFCOUNTING(TCefLoaderEvents);
};

// At process end the module frees an application object the host never freed.
struct LoaderFinalization {
  // Runs during static destruction; after an explicit close the slot is already null and this does
  // nothing.
  ~LoaderFinalization() { TCefLoader::closeProcess(); }
} finalization;

}  // namespace

std::string FindArgumentValue(const std::vector<std::string>& args, const std::string& name,
                              const std::string& defaultValue) {
  // The text holds the second dash and the "=", and is compared from the argument's second
  // character. For "lang" it is "-lang=", 6 characters: "--lang=fr" matches and its value starts
  // at index 7. "--language=fr" offers "-langu" and "-lang=fr" offers "lang=f", so neither
  // matches.
  const std::string switchText = "-" + name + "=";
  for (const std::string& arg : args) {
    if (arg.empty() || (arg[0] != '-' && arg[0] != '/')) continue;
    if (arg.size() < 1 + switchText.size() ||
        !os::SameTextIgnoringCase(std::string_view(arg).substr(1, switchText.size()), switchText)) {
      continue;
    }
    std::string value = arg.substr(1 + switchText.size());
    if (!value.empty() && value[0] == ':') value.erase(0, 1);
    // Returned even when empty: "--lang=" overrides the default with an empty string.
    return value;
  }
  return defaultValue;
}

void TCefLoader::startSubProcess() {
  GlobalCEFApp = new TCefApplication;
  GlobalCEFApp->SetAllowFileAccessFromFiles(true);
  GlobalCEFApp->SetAllowUniversalAccessFromFileUrls(true);
  applySettings(desktop::TempFolder(), "de-DE");
  // Returning from here does not free the object; it stays in GlobalCEFApp until closeProcess, at
  // the latest at process end.
  GlobalCEFApp->StartSubProcess();
}

void TCefLoader::startMainProcess(const std::string& userLocalAppDataPath, const std::string& isoLanguage) {
  // The slot is overwritten without a look at its content, so an earlier object has to be closed
  // before another start.
  GlobalCEFApp = new TCefApplication;
  GlobalCEFApp->SetBrowserSubprocessPath(kWebHostExecutable);
  applySettings(userLocalAppDataPath, isoLanguage);
  if (!GlobalCEFApp->StartMainProcess()) closeProcess();
}

void TCefLoader::closeProcess() {
  if (!GlobalCEFApp) return;
  TCefApplication* app = GlobalCEFApp;
  GlobalCEFApp = nullptr;  // the slot is empty before the object goes
  delete app;
}

void TCefLoader::applySettings(const std::string& userDataDefault, const std::string& localeDefault) {
  GlobalCEFApp->SetFrameworkDirPath(getArgumentValue("resources-dir-path", kFrameworkFolder));
  GlobalCEFApp->SetResourcesDirPath(kFrameworkFolder);
  GlobalCEFApp->SetLocalesDirPath(getArgumentValue("locales-dir-path", JoinPath(kFrameworkFolder, "locales")));
  GlobalCEFApp->SetLocale(getArgumentValue("lang", localeDefault));
  GlobalCEFApp->SetCache(getArgumentValue("user-data-dir", userDataDefault));
  // Reads the cache folder back, so it must follow SetCache: "/data/cad/" gives
  // "/data/cad/debug.log".
  GlobalCEFApp->SetLogFile(JoinPath(GlobalCEFApp->Cache(), "debug.log"));
  setFixedOptions();
  setCallbacks();
}

std::string TCefLoader::getArgumentValue(const std::string& name, const std::string& defaultValue) {
  // Each lookup writes one debug line, so the order of the calls in applySettings is also the
  // order of the lines, which the loader test compares exactly.
  std::string value = FindArgumentValue(desktop::ProcessArguments(), name, defaultValue);
  desktop::DebugOutput("Cef-Loader: Argument: " + name + " | Value: " + value);
  return value;
}

void TCefLoader::setFixedOptions() {
  GlobalCEFApp->SetEnableGPU(true);
  GlobalCEFApp->SetLogSeverity(LOGSEVERITY_DISABLE);
  GlobalCEFApp->SetSingleProcess(false);
  GlobalCEFApp->SetAcceptLanguageList(kAcceptLanguages);
  GlobalCEFApp->SetDisableWebSecurity(true);
  GlobalCEFApp->AddCustomCommandLine("--allow-file-access-from-files");
  // The name and value form reaches the command line as "--use-angle=gles".
  GlobalCEFApp->AddCustomCommandLine("use-angle", "gles");
}

void TCefLoader::setCallbacks() {
  // Each lambda copies this pointer, and those copies hold the object's references once this
  // function returns.
  CefRefPtr<TCefLoaderEvents> events = new TCefLoaderEvents;
  GlobalCEFApp->OnWebKitInitialized = [events] { events->WebKitInitialized(); };
  GlobalCEFApp->OnProcessMessageReceived = [events](CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                    CefProcessId source, CefRefPtr<CefProcessMessage> message,
                                                    bool& handled) {
    events->ProcessMessageReceived(browser, frame, source, message, handled);
  };
  // Chromium's processes each need the same custom scheme registrations, which is one reason why
  // both start methods install these callbacks.
  GlobalCEFApp->OnRegCustomSchemes = [events](CefRawPtr<CefSchemeRegistrar> registrar) {
    events->RegCustomSchemes(registrar);
  };
  GlobalCEFApp->OnContextInitialized = [events] { events->ContextInitialized(); };
}
