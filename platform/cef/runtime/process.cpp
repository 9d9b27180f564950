/*
 * Starts and stops the framework in a process and keeps its state in one ProcessState behind a
 * mutex. ExecuteProcess reads the "type" switch: it returns -1 to the browser process, whose
 * caller goes on to Initialize, while a renderer with an open channel runs inside the call. Both
 * paths go through Start, which lets the application amend the command line and add schemes, then
 * publishes the result. Scheme factories can be registered only between Initialize and Shutdown.
 * The application's callbacks are called with the mutex free, because it is not recursive and they
 * may call back into these functions.
 */
#include "platform/cef/runtime/process.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

#include "platform/cef/runtime/browser_side.h"
#include "platform/cef/runtime/command_line.h"
#include "platform/cef/runtime/engine.h"
#include "platform/cef/runtime/render_side.h"
#include "platform/cef/runtime/renderer_loop.h"
#include "platform/cef/runtime/ui_loop.h"

namespace cefrt {
namespace {

// Writes straight into the list it is given and lives on Start's stack, so the application must
// not keep the pointer after OnRegisterCustomSchemes returns.
class SchemeRegistrar : public CefSchemeRegistrar {
 public:
  explicit SchemeRegistrar(std::vector<std::pair<CefString, int>>& schemes) : schemes_(schemes) {}
  // The first registration of a name wins: adding "app" with options 1 and then with 2 returns
  // false the second time and keeps 1.
  bool AddCustomScheme(const CefString& scheme_name, int options) override {
    if (scheme_name.empty()) return false;
    for (auto& [name, _] : schemes_)
      if (name == scheme_name) return false;
    schemes_.emplace_back(scheme_name, options);
    return true;
  }

 private:
  std::vector<std::pair<CefString, int>>& schemes_;
};

// What this process's framework holds. Start and shutdown run on the process's main thread;
// factories are looked up from request threads, hence the lock.
struct ProcessState {
  std::mutex mutex;
  CefTestStart start;
  CefRefPtr<CefCommandLine> command_line;
  std::vector<std::string> added_switches;
  CefRefPtr<CefApp> browser_app;
  bool initialized = false;
  // Default ids match no running thread, so CurrentlyOn is false until a side has started.
  std::thread::id ui_thread, renderer_thread;
  // Keyed by scheme and domain; an empty domain stands for every host.
  std::map<std::pair<std::string, std::string>, CefRefPtr<CefSchemeHandlerFactory>> factories;
};

ProcessState& State() {
  static ProcessState* state = new ProcessState();  // lives until the process ends
  return *state;
}

// The start every process kind shares: the command line, as the application amends it, then the
// custom schemes.
void Start(const std::vector<std::string>& argv, const std::string& process_type, const CefSettings& settings,
           CefRefPtr<CefApp> application) {
  // Borrows pointers into `argv`, which must stay unchanged while `raw` is in use.
  std::vector<const char*> raw;
  for (const std::string& a : argv) raw.push_back(a.c_str());
  CefRefPtr<CefCommandLine> command_line = new CommandLine();
  command_line->InitFromArgv(static_cast<int>(raw.size()), raw.data());
  std::vector<CefString> before, after;
  command_line->GetArgv(before);
  if (application) application->OnBeforeCommandLineProcessing(process_type, command_line);
  command_line->GetArgv(after);
  std::vector<std::string> added;
  for (const CefString& a : after) {
    // Whole arguments are compared. If the line goes from "--a=1" to "--a=2 --b page", both
    // "--a=2" and "--b" count as added, and "page" does not because it is no switch.
    if (a.ToString().rfind("--", 0) == 0 && std::find(before.begin(), before.end(), a) == before.end())
      added.push_back(a);
  }
  CefTestStart start;
  start.started = true;
  start.process_type = process_type;
  start.settings = settings;
  command_line->GetArgv(start.argv);
  SchemeRegistrar registrar(start.schemes);
  if (application) application->OnRegisterCustomSchemes(&registrar);
  ProcessState& state = State();
  // Locked only now, after both callbacks, so that they can call GlobalCommandLine without
  // deadlock. Until this point it still returns the previous line, if any.
  std::lock_guard<std::mutex> lock(state.mutex);
  state.command_line = command_line;
  state.added_switches = std::move(added);
  state.start = std::move(start);
}

// The result has at least one element, so the program name's place is filled even when argv is
// null or argc is 0. A null element becomes an empty string.
std::vector<std::string> ArgvOf(const CefMainArgs& args) {
  std::vector<std::string> argv;
  for (int i = 0; i < args.argc && args.argv; ++i) argv.push_back(args.argv[i] ? args.argv[i] : "");
  if (argv.empty()) argv.push_back("");
  return argv;
}

// The render side's start: OnWebKitInitialized comes before any context exists.
void StartRenderer(CefRefPtr<CefApp> application) {
  // Set first, so that CurrentlyOn(TID_RENDERER) already holds inside OnWebKitInitialized.
  State().renderer_thread = std::this_thread::get_id();
  RenderSide& side = RenderSide::Get();
  side.app = application;
  side.handler = application ? application->GetRenderProcessHandler() : nullptr;
  // Called for its effect: the engine is up before the handler runs.
  Engine::Get();
  if (side.handler) side.handler->OnWebKitInitialized();
}

}  // namespace

int ExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application) {
  std::vector<std::string> argv = ArgvOf(args);
  // A parse of its own, apart from the one in Start, so the application's changes to the command
  // line cannot alter the process type or the channel read below.
  CefRefPtr<CommandLine> parsed = new CommandLine();
  std::vector<const char*> raw;
  for (const std::string& a : argv) raw.push_back(a.c_str());
  parsed->InitFromArgv(static_cast<int>(raw.size()), raw.data());
  std::string type = parsed->GetSwitchValue("type");
  if (type.empty()) return -1;  // the browser process: the caller goes on to CefInitialize
  Start(argv, type, CefSettings(), application);
  if (type != "renderer") return 0;  // the kinds this framework does not run (gpu-process, ...)
  // The browser's end of the connection; without one (started by hand) there is nothing to render.
  int channel = -1;
  std::string handle = parsed->GetSwitchValue("mojo-platform-channel-handle");
  // Only digits, and at most five, so stoi can neither throw nor overflow: "42" gives 42, while
  // "4x", "-1" and "123456" leave the channel at -1.
  if (!handle.empty() && handle.find_first_not_of("0123456789") == std::string::npos && handle.size() < 6)
    channel = std::stoi(handle);
  if (channel >= 0 && !IsOpenChannel(channel)) channel = -1;
  if (channel >= 0) PrepareRenderer(channel, parsed->GetSwitchValue("renderer-client-id"));
  StartRenderer(application);
  return channel >= 0 ? RunRenderer(channel) : 0;
}

// The calling thread becomes the UI thread. A second call before Shutdown returns false without
// reaching the application.
bool Initialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> application) {
  ProcessState& state = State();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.initialized) return false;
    // Set before Start, so that OnContextInitialized can already register scheme factories.
    state.initialized = true;
    state.browser_app = application;
    state.ui_thread = std::this_thread::get_id();
  }
  Start(ArgvOf(args), "", settings, application);
  CefRefPtr<CefBrowserProcessHandler> handler = application ? application->GetBrowserProcessHandler() : nullptr;
  if (handler) handler->OnContextInitialized();
  return true;
}

void Shutdown() {
  ProcessState& state = State();
  // Declared outside the locked block, so these references are dropped at the function's end,
  // after the browsers are closed and the UI loop is cleared.
  std::map<std::pair<std::string, std::string>, CefRefPtr<CefSchemeHandlerFactory>> factories;
  CefRefPtr<CefApp> app;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.initialized) return;
    // Cleared first, so BrowserRunning is already false while the browsers close.
    state.initialized = false;
    factories.swap(state.factories);
    app = state.browser_app;
    state.browser_app = nullptr;
  }
  // Released outside the lock: their destructors may call back into the framework. Browsers the
  // host left open are closed, so no render process outlives the framework.
  CloseAllBrowsers();
  UiLoop::Get().Clear();
}

bool CurrentlyOn(CefThreadId thread_id) {
  ProcessState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  auto me = std::this_thread::get_id();
  if (thread_id == TID_RENDERER) return me == state.renderer_thread;
  if (thread_id == TID_UI) return me == state.ui_thread;
  return false;
}

CefRefPtr<CefCommandLine> GlobalCommandLine() {
  ProcessState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.command_line;
}

// A null factory removes the entry, and returns true even if there was none.
bool RegisterSchemeHandlerFactory(const CefString& scheme, const CefString& domain,
                                  CefRefPtr<CefSchemeHandlerFactory> factory) {
  ProcessState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.initialized || scheme.empty()) return false;
  auto key = std::make_pair(scheme.ToString(), domain.ToString());
  if (factory)
    state.factories[key] = factory;
  else
    state.factories.erase(key);
  return true;
}

bool ClearSchemeHandlerFactories() {
  ProcessState& state = State();
  // Must stay declared before the lock: locals are destroyed in reverse order, so the factories
  // are released once the mutex is free.
  std::map<std::pair<std::string, std::string>, CefRefPtr<CefSchemeHandlerFactory>> factories;
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.initialized) return false;
  factories.swap(state.factories);
  return true;
}

CefRefPtr<CefSchemeHandlerFactory> FindSchemeHandlerFactory(const std::string& scheme, const std::string& domain) {
  ProcessState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // The exact domain goes first. With factories for "a.test" and for the empty domain, "a.test"
  // gets its own and "b.test" gets the fallback.
  for (const std::string& d : {domain, std::string()}) {
    auto it = state.factories.find({scheme, d});
    if (it != state.factories.end()) return it->second;
  }
  return nullptr;
}

std::vector<std::string> ChildSwitches() {
  ProcessState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.added_switches;
}

bool BrowserRunning() {
  ProcessState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.initialized;
}

CefTestStart LastStart() {
  ProcessState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.start;
}

// Runs the renderer's start on the calling thread with no channel and no message loop. The process
// type is "renderer" whatever `argv` says.
bool StartRendererHere(CefRefPtr<CefApp> application, const std::vector<CefString>& argv) {
  std::vector<std::string> args;
  for (const CefString& a : argv) args.push_back(a);
  if (args.empty()) args.push_back("renderer");
  Start(args, "renderer", CefSettings(), application);
  StartRenderer(application);
  return Engine::Existing() != nullptr;
}

// Clears only the recorded start and command line; the added switches, factories, thread ids and
// initialized flag stay.
void ResetStart() {
  ProcessState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.start = CefTestStart();
  state.command_line = nullptr;
}

}  // namespace cefrt
