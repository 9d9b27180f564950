/*
 * Runs the start of a process and keeps its outcome in one record behind a mutex. StartProcess
 * gathers the command line and schemes in locals, lets the application amend them, then publishes
 * everything under the lock. ExecuteProcess reads the process type first and goes through
 * StartProcess only when there is one. The getters return copies taken under the same lock, and
 * CurrentlyOn compares against the thread ids that MarkThread stored earlier.
 */
#include "platform/cef/runtime/common/process.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include "platform/cef/runtime/common/command_line.h"

namespace cefrt {
namespace {

class SchemeRegistrar : public CefSchemeRegistrar {
 public:
  // Holds a reference only: the vector must outlive the registrar.
  explicit SchemeRegistrar(std::vector<std::pair<CefString, int>>& schemes) : schemes_(schemes) {}
  bool AddCustomScheme(const CefString& scheme_name, int options) override {
    if (scheme_name.empty()) return false;
    // The first registration of a name stands; a repeat returns false and leaves its options
    // unchanged.
    for (auto& [name, _] : schemes_)
      if (name == scheme_name) return false;
    schemes_.emplace_back(scheme_name, options);
    return true;
  }

 private:
  std::vector<std::pair<CefString, int>>& schemes_;
};

// What every kind of process records at its start. Starts run on the process's main thread; the
// rest is read from any thread (a browser's reader and worker threads), hence the lock.
struct ProcessState {
  std::mutex mutex;
  CefTestStart start;
  CefRefPtr<CefCommandLine> commandLine;
  std::vector<std::string> addedSwitches;
  // A default id equals no running thread, so CurrentlyOn is false until the role is marked.
  std::thread::id uiThread, rendererThread;
};

ProcessState& State() {
  static ProcessState* state = new ProcessState();  // lives until the process ends
  return *state;
}

}  // namespace

void StartProcess(const std::vector<std::string>& argv, const std::string& processType, const CefSettings& settings,
                  CefRefPtr<CefApp> application) {
  std::vector<const char*> raw;
  // The pointers refer to argv's own strings, which must stay unchanged until InitFromArgv has
  // run.
  for (const std::string& a : argv) raw.push_back(a.c_str());
  CefRefPtr<CefCommandLine> commandLine = new CommandLine();
  commandLine->InitFromArgv(static_cast<int>(raw.size()), raw.data());
  std::vector<CefString> before, after;
  commandLine->GetArgv(before);
  if (application) application->OnBeforeCommandLineProcessing(processType, commandLine);
  commandLine->GetArgv(after);
  std::vector<std::string> added;
  for (const CefString& a : after) {
    // Whole texts are compared, so "--x=2" counts as added even if "--x=1" was there before.
    // Arguments without a leading "--" are left out.
    if (a.ToString().rfind("--", 0) == 0 && std::find(before.begin(), before.end(), a) == before.end())
      added.push_back(a);
  }
  CefTestStart start;
  start.started = true;
  start.process_type = processType;
  start.settings = settings;
  commandLine->GetArgv(start.argv);
  SchemeRegistrar registrar(start.schemes);
  if (application) application->OnRegisterCustomSchemes(&registrar);
  // Locked only after both callbacks: the mutex is not recursive, so a callback that called
  // GlobalCommandLine under it would deadlock. Such a call sees the previous start's values
  // instead.
  ProcessState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.commandLine = commandLine;
  state.addedSwitches = std::move(added);
  state.start = std::move(start);
}

std::vector<std::string> ArgvOf(const CefMainArgs& args) {
  std::vector<std::string> argv;
  // A null entry becomes "", which keeps the later positions and spares callers a null check.
  for (int i = 0; i < args.argc && args.argv; ++i) argv.push_back(args.argv[i] ? args.argv[i] : "");
  if (argv.empty()) argv.push_back("");
  return argv;
}

int ExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, RenderProcessMain render) {
  std::vector<std::string> argv = ArgvOf(args);
  CefRefPtr<CommandLine> parsed = new CommandLine();
  std::vector<const char*> raw;
  for (const std::string& a : argv) raw.push_back(a.c_str());
  parsed->InitFromArgv(static_cast<int>(raw.size()), raw.data());
  std::string type = parsed->GetSwitchValue("type");
  if (type.empty()) return -1;  // the browser process: the caller goes on to CefInitialize
  StartProcess(argv, type, CefSettings(), application);
  if (type != "renderer") return 0;  // the kinds this framework does not run (gpu-process, ...)
  // The renderer gets the line as parsed here; the application's amendments are on the separate
  // one StartProcess recorded.
  return render(application, *parsed);
}

void MarkThread(CefThreadId threadId) {
  ProcessState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Marking again moves the role to the calling thread, and one thread may hold both roles.
  if (threadId == TID_RENDERER) state.rendererThread = std::this_thread::get_id();
  if (threadId == TID_UI) state.uiThread = std::this_thread::get_id();
}

bool CurrentlyOn(CefThreadId threadId) {
  ProcessState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  auto me = std::this_thread::get_id();
  if (threadId == TID_RENDERER) return me == state.rendererThread;
  if (threadId == TID_UI) return me == state.uiThread;
  return false;
}

CefRefPtr<CefCommandLine> GlobalCommandLine() {
  ProcessState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.commandLine;
}

std::vector<std::string> ChildSwitches() {
  ProcessState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.addedSwitches;
}

CefTestStart LastStart() {
  ProcessState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.start;
}

// The added switches and thread ids stay as they are.
void ResetStart() {
  ProcessState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.start = CefTestStart();
  state.commandLine = nullptr;
}

}  // namespace cefrt
