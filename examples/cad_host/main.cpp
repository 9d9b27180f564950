// cad_host: plays the CAD application, the browser process of the web host. It starts the browser
// framework through the loader, serves a folder of pages under "app", opens a browser on one page,
// sends the browser messages it is given and prints each native event as it arrives.
//
//   cad_host --pages=DIR [--script=FILE] [--timeout=MS] [--window] [--watch] PAGE [COMMAND...]
//
// PAGE is an app URL or a path under DIR (served as app://ui/PATH). Commands: host_commands.h.
// --window: once the commands are done, the window stays until the user closes it; a page's
// OnToggleDevTools (F12) opens and closes the engine's inspector.
// --watch: once the commands are done, a change of a file the page loaded through the app scheme
// reloads the page, and the commands run again from the start.
// The loader reads --lang=, --user-data-dir= (and its other arguments) from this command line too,
// and the framework --web-process-memory-limit=MB (how much memory a page's process may take) and
// --process-message-limit=MB (how large a page's native event may be).
// Exit codes: 0 done, 1 usage, 2 cannot start (pages, the page itself, framework library,
// MorviaWebHost), 3 the render process ended unexpectedly, 4 a wait or the page load timed out, 5 an
// input or snapshot could not be done (no such element, a page that takes no input, the file cannot
// be written).
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "examples/cad_host/file_watch.h"
#include "examples/cad_host/host_commands.h"
#include "platform/cef/cef_client.h"
#include "platform/cef/cef_library.h"
#include "platform/cef/cef_task.h"
#include "platform/cefcomponent/cef_application.h"
#include "platform/desktop/desktop.h"
#include "platform/os/os.h"
#include "webhost/bootstrap/MvCefLoader.h"
#include "webhost/scheme/MvCefAppSchemeHandler.h"
#include "webhost/scheme/app_url.h"

namespace {

// Read by the loader (the first four) and by the framework itself from this command line.
const char* const kFrameworkArguments[] = {"--lang=",
                                           "--user-data-dir=",
                                           "--resources-dir-path=",
                                           "--locales-dir-path=",
                                           "--web-process-memory-limit=",
                                           "--process-message-limit="};

class FunctionTask : public CefTask {
 public:
  explicit FunctionTask(std::function<void()> f) : f_(std::move(f)) {}
  void Execute() override { f_(); }

 private:
  std::function<void()> f_;
  IMPLEMENT_REFCOUNTING(FunctionTask);
};

// The host's client: prints what the browser reports, and ends the message loop once what the host
// waits for has happened.
bool OwnPage(const std::string& url);

class HostClient : public CefClient,
                   public CefLoadHandler,
                   public CefDisplayHandler,
                   public CefRequestHandler,
                   public CefLifeSpanHandler,
                   public CefDevToolsMessageObserver {
 public:
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }

  void OnBeforeClose(CefRefPtr<CefBrowser>) override {
    closed = true;
    Activity();
  }
  void OnDevToolsMethodResult(CefRefPtr<CefBrowser>, int id, bool success, const void* result, size_t size) override {
    if (id != devToolsId) return;
    devToolsDone = true;
    devToolsSuccess = success;
    devToolsResult.assign(static_cast<const char*>(result), size);
    Activity();
  }

  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId,
                                CefRefPtr<CefProcessMessage> message) override {
    // An event of a sub-frame (one of the application's own pages inside the page) says where it
    // came from; the page's own events read as they always have.
    std::cout << "event " << DescribeMessage(message);
    if (frame && !frame->IsMain()) std::cout << " from " << EscapeText(frame->GetURL().ToString());
    std::cout << std::endl;
    CefRefPtr<CefListValue> entries = message->GetArgumentList();
    for (size_t i = 0; i < entries->GetSize(); ++i)
      if (entries->GetType(i) == VTYPE_STRING && entries->GetString(i).ToString().rfind("data:", 0) == 0)
        lastDataUrl = entries->GetString(i).ToString();
    // As the CAD application: F12 in a page opens the engine's inspector (or closes it), for
    // someone at the window.
    if (toggleDevTools && browser && message->GetName().ToString().ends_with(".OnToggleDevTools")) {
      CefRefPtr<CefBrowserHost> host = browser->GetHost();
      if (host->HasDevTools())
        host->CloseDevTools();
      else
        host->ShowDevTools(CefWindowInfo(), nullptr, CefBrowserSettings(), CefPoint());
    }
    ++events;
    Activity();
    return true;
  }
  void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int status) override {
    std::cout << "loaded " << EscapeText(frame->GetURL().ToString()) << " (" << status << ")" << std::endl;
    if (!loaded) firstStatus = status;
    loaded = true;
    Activity();
  }
  bool OnConsoleMessage(CefRefPtr<CefBrowser>, cef_log_severity_t level, const CefString& message,
                        const CefString& source, int line) override {
    const char* kind = level >= LOGSEVERITY_ERROR ? "error" : level == LOGSEVERITY_WARNING ? "warning" : "log";
    // What a page prints is escaped: it can neither break the line nor pass for a native event.
    std::cout << "console " << kind << ": " << EscapeText(message.ToString());
    if (level >= LOGSEVERITY_ERROR && !source.empty())
      std::cout << " (" << EscapeText(source.ToString()) << (line > 0 ? ":" + std::to_string(line) : "") << ")";
    std::cout << std::endl;
    Activity();
    return true;
  }
  void OnResourceLoadComplete(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> request,
                              CefRefPtr<CefResponse> response, int64_t length) override {
    std::cout << "resource " << EscapeText(request->GetURL().ToString()) << ": " << response->GetStatus() << " "
              << response->GetMimeType().ToString() << ", " << length << " bytes" << std::endl;
    if (watch && (response->GetStatus() == 200 || response->GetStatus() == 206)) Watch(request->GetURL().ToString());
    Activity();
  }
  // As the CAD application: its main frame stays on its own pages (and the page it was told to
  // open); sub-frames may show what they like (the news come from the internet), and no page opens
  // windows.
  bool OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request, bool,
                      bool) override {
    const std::string url = request->GetURL().ToString();
    if (!frame->IsMain() || OwnPage(url) || url == startUrl) return false;
    std::cout << "navigation refused: " << EscapeText(url) << std::endl;
    Activity();
    return true;
  }
  bool OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString& target_url, const CefString&,
                     cef_window_open_disposition_t, bool) override {
    std::cout << "popup refused: " << EscapeText(target_url.ToString()) << std::endl;
    Activity();
    return true;
  }
  // A watched file changed: the host reloads the page once it is done with its commands.
  void FileChanged(const std::string& name) {
    if (changed.empty()) changed = name;
    Activity();
  }
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser>, cef_termination_status_t, int, const CefString& why) override {
    terminated = true;
    terminationReason = why;
    CefQuitMessageLoop();
  }

  // Runs the message loop until `done` holds, the render process ends or `timeoutMs` passes.
  bool RunUntil(std::function<bool()> done, int timeoutMs) {
    if (done() || terminated) return done();
    until_ = std::move(done);
    const int generation = ++generation_;
    CefPostDelayedTask(TID_UI, new FunctionTask([this, generation] {
                         if (generation == generation_) CefQuitMessageLoop();
                       }),
                       timeoutMs);
    CefRunMessageLoop();
    ++generation_;
    bool result = until_();
    until_ = nullptr;
    return result;
  }

  // The file an app URL the page loaded names, watched for changes (--watch).
  void Watch(const std::string& url) {
    std::string path = mvcef::GrantedFileOfUrl(url);
    if (path.empty() && OwnPage(url)) path = mvcef::MapAppUrl(url, AppSchemeRootPath());
    if (path.empty()) return;
    for (char& c : path)
      if (c == '\\') c = '/';
    watch->Add(path, url.substr(0, url.find_first_of("?#")));
  }

  std::string startUrl;         // the page the host opens
  FileWatch* watch = nullptr;   // --watch
  std::string changed;          // the watched file whose change the host has not yet acted on
  bool toggleDevTools = false;  // OnToggleDevTools opens and closes the inspector
  int events = 0;
  std::string lastDataUrl;  // the last data: URL a native event carried
  int activity = 0;
  bool loaded = false;
  int firstStatus = 0;  // of the page the host opened
  bool terminated = false;
  bool closed = false;
  int devToolsId = 0;
  bool devToolsDone = false, devToolsSuccess = false;
  std::string devToolsResult;
  std::string terminationReason;

 private:
  void Activity() {
    ++activity;
    if (until_ && until_()) CefQuitMessageLoop();
  }
  std::function<bool()> until_;
  int generation_ = 0;
  IMPLEMENT_REFCOUNTING(HostClient);
};

// The host's own pages are those it serves: app URLs.
bool OwnPage(const std::string& url) { return os::SameTextIgnoringCase(url.substr(0, 6), "app://"); }

int Usage() {
  std::cerr << "usage: cad_host --pages=DIR [--script=FILE] [--timeout=MS] [--window] [--watch] "
               "[--web-process-memory-limit=MB] "
               "[--process-message-limit=MB] "
               "PAGE [COMMAND...]\n"
               "commands: send NAME [ENTRY...] | js CODE | [MODS+]click|dblclick|rightclick SELECTOR [@FX,FY] |\n"
               "  [MODS+]drag|rightdrag SELECTOR @FX,FY @FX,FY | [MODS+]key NAME | snapshot FILE.png | save FILE |\n"
               "  devtools [close] | wait N | sleep MS | timeout MS   (MODS: ctrl, shift, alt)\n";
  return 1;
}

int Fail(const std::string& text, int code) {
  std::cerr << "cad_host: " << text << std::endl;
  return code;
}

struct Options {
  std::string pages, script, page;
  int timeoutMs = 10000;
  bool window = false;
  bool watch = false;
  std::vector<std::string> commands;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool loaderArgument = false;
    for (const char* prefix : kFrameworkArguments) loaderArgument |= arg.rfind(prefix, 0) == 0;
    if (loaderArgument) continue;
    if (arg.rfind("--pages=", 0) == 0) {
      options.pages = arg.substr(8);
    } else if (arg.rfind("--script=", 0) == 0) {
      options.script = arg.substr(9);
    } else if (arg.rfind("--timeout=", 0) == 0) {
      // Whole milliseconds, at least one: "5x" or "0" is a mistake, not 5 ms or no time at all.
      const std::string text = arg.substr(10);
      long long ms = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
      if (ec != std::errc() || end != text.data() + text.size() || ms < 1 || ms > 24LL * 3600 * 1000) return false;
      options.timeoutMs = static_cast<int>(ms);
    } else if (arg == "--window") {
      options.window = true;
    } else if (arg == "--watch") {
      options.watch = true;
    } else if (arg.rfind("--", 0) == 0 && options.page.empty()) {
      return false;
    } else if (options.page.empty()) {
      options.page = arg;
    } else {
      options.commands.push_back(arg);
    }
  }
  return !options.pages.empty() && !options.page.empty();
}

// A DevTools method of the browser, waited for; its result, or false with `result` saying why.
bool DevTools(HostClient& client, CefRefPtr<CefBrowser> browser, const std::string& method, const std::string& params,
              int timeoutMs, std::string& result) {
  static int nextId = 1;
  client.devToolsId = nextId++;
  client.devToolsDone = false;
  const std::string message = "{\"id\":" + std::to_string(client.devToolsId) + ",\"method\":" + JsonQuote(method) +
                              ",\"params\":" + params + "}";
  if (!browser->GetHost()->SendDevToolsMessage(message.data(), message.size())) {
    result = "the browser took no DevTools message";
    return false;
  }
  if (!client.RunUntil([&] { return client.devToolsDone; }, timeoutMs)) {
    result = "no answer from the browser in time";
    return false;
  }
  result = client.devToolsResult;
  return client.devToolsSuccess;
}

// The string member `name` of a flat JSON object our browser wrote ("" when there is none).
std::string JsonMember(const std::string& json, const std::string& name, const char* opening) {
  const std::string key = "\"" + name + "\":" + opening;
  size_t at = json.find(key);
  return at == std::string::npos ? std::string() : json.substr(at + key.size());
}

// The box of the first element matching `selector` that is shown (scrolled into view), in the
// view's pixels; waits for one up to `timeoutMs`, as what the last input opened may not be there
// yet. False with `error` set.
bool ShownBox(HostClient& client, CefRefPtr<CefBrowser> browser, const std::string& selector, int timeoutMs,
              double box[4], std::string& error) {
  const std::string expression = "(() => { const e = document.querySelector(" + JsonQuote(selector) +
                                 "); if (!e) return null; e.scrollIntoView({block: 'nearest', inline: 'nearest'});"
                                 " const r = e.getBoundingClientRect(); return r.width > 0 && r.height > 0 ?"
                                 " [r.left, r.top, r.width, r.height] : []; })()";
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    std::string result;
    if (!DevTools(client, browser, "Runtime.evaluate", "{\"expression\":" + JsonQuote(expression) + "}", timeoutMs,
                  result)) {
      error = "cannot look for " + selector + ": " + result;
      return false;
    }
    const std::string found = JsonMember(result, "value", "[");
    if (!found.empty() && std::sscanf(found.c_str(), "%lf,%lf,%lf,%lf", &box[0], &box[1], &box[2], &box[3]) == 4)
      return true;
    if (std::chrono::steady_clock::now() >= until || client.terminated) {
      error = found.empty() ? "no element matches " + selector : "the element " + selector + " is not shown";
      return false;
    }
    client.RunUntil([] { return false; }, 50);
  }
}

// Input reaches the page through the engine's queues, mouse and keys each in their own: the host
// goes on only once the page has seen the last event of an input (`count` of `type`, counted in
// the capture phase), so that the next command finds what the input did. A page that answers but
// never sees it (the input took it to another page) holds the host for at most two seconds; a page
// that does not answer at all (stuck in a script) cannot take input, and the command fails within
// its time.
class InputSettle {
 public:
  InputSettle(HostClient& client, CefRefPtr<CefBrowser> browser, const char* type,
              std::chrono::steady_clock::time_point deadline)
      : client_(client), browser_(browser), deadline_(deadline) {
    ready_ = Evaluate(std::string("(() => { const w = window; w.__cadHostInput = 0;"
                                  " const f = () => { ++w.__cadHostInput; };"
                                  " addEventListener('") +
                          type + "', f, true); w.__cadHostInputDone = () => removeEventListener('" + type +
                          "', f, true); return true; })()",
                      error_);
  }
  // False with `error` set when the page cannot take input.
  bool Ready(std::string& error) const {
    if (!ready_) error = "the page does not take input: " + error_;
    return ready_;
  }
  bool Await(int count, std::string& error) {
    const auto until = std::min(deadline_, std::chrono::steady_clock::now() + std::chrono::seconds(2));
    const std::string check = "window.__cadHostInput >= " + std::to_string(count);
    for (std::string result; std::chrono::steady_clock::now() < until && !client_.terminated;
         client_.RunUntil([] { return false; }, 10)) {
      if (!Evaluate(check, result)) {
        error = "the page did not take the input: " + result;
        return false;
      }
      if (result.find("\"value\":true") != std::string::npos) break;
    }
    std::string result;
    Evaluate("window.__cadHostInputDone && window.__cadHostInputDone()", result);
    return true;
  }

 private:
  bool Evaluate(const std::string& expression, std::string& result) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      result = "no answer from the page in time";
      return false;
    }
    return DevTools(client_, browser_, "Runtime.evaluate", "{\"expression\":" + JsonQuote(expression) + "}",
                    static_cast<int>(left), result);
  }
  HostClient& client_;
  CefRefPtr<CefBrowser> browser_;
  std::chrono::steady_clock::time_point deadline_;
  bool ready_ = false;
  std::string error_;
};

// A real click, double click or drag on the first element matching the command's selector; false
// with `error` set.
bool Pointer(HostClient& client, CefRefPtr<CefBrowser> browser, const HostCommand& c, int timeoutMs,
             std::string& error) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  double box[4];
  if (!ShownBox(client, browser, c.name, timeoutMs, box, error)) return false;
  auto at = [&](size_t i) {
    CefMouseEvent event;
    event.x = static_cast<int>(std::lround(box[0] + c.points[i].first * box[2]));
    event.y = static_cast<int>(std::lround(box[1] + c.points[i].second * box[3]));
    event.modifiers = c.modifiers;
    return event;
  };
  const cef_mouse_button_type_t button =
      c.pointer == HostCommand::kRightClick || c.pointer == HostCommand::kRightDrag ? MBT_RIGHT : MBT_LEFT;
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  // Presses closer together than the display's double-click time (GTK's default is 400 ms) count
  // as one multiple click, wherever they are: a click of its own comes that long after the last
  // press, as a hand's would.
  static std::chrono::steady_clock::time_point lastPress;
  constexpr auto kDoubleClickTime = std::chrono::milliseconds(500);
  const auto sinceLast = std::chrono::steady_clock::now() - lastPress;
  if (sinceLast < kDoubleClickTime)
    client.RunUntil(
        [] { return false; },
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(kDoubleClickTime - sinceLast).count()) +
            1);
  InputSettle settle(client, browser, "mouseup", deadline);
  if (!settle.Ready(error)) return false;
  CefMouseEvent start = at(0);
  host->SendMouseMoveEvent(start, false);
  host->SendMouseClickEvent(start, button, false, 1);
  if (c.pointer == HostCommand::kDrag || c.pointer == HostCommand::kRightDrag) {
    // In steps, each given time to arrive, as a hand moves.
    const CefMouseEvent end = at(1);
    constexpr int kSteps = 12;
    for (int step = 1; step <= kSteps; ++step) {
      CefMouseEvent e = start;
      e.x = start.x + (end.x - start.x) * step / kSteps;
      e.y = start.y + (end.y - start.y) * step / kSteps;
      host->SendMouseMoveEvent(e, false);
      client.RunUntil([] { return false; }, 20);
    }
    start = end;
  }
  host->SendMouseClickEvent(start, button, true, 1);
  if (c.pointer == HostCommand::kDoubleClick) {
    host->SendMouseClickEvent(start, button, false, 2);
    host->SendMouseClickEvent(start, button, true, 2);
  }
  lastPress = std::chrono::steady_clock::now();
  return settle.Await(c.pointer == HostCommand::kDoubleClick ? 2 : 1, error);
}

// A key pressed and released in the view; false with `error` set.
bool Key(HostClient& client, CefRefPtr<CefBrowser> browser, const HostCommand& c, int timeoutMs, std::string& error) {
  InputSettle settle(client, browser, "keyup", std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs));
  if (!settle.Ready(error)) return false;
  CefKeyEvent event;
  event.windows_key_code = c.count;
  event.modifiers = c.modifiers;
  event.type = KEYEVENT_RAWKEYDOWN;
  browser->GetHost()->SendKeyEvent(event);
  event.type = KEYEVENT_KEYUP;
  browser->GetHost()->SendKeyEvent(event);
  return settle.Await(1, error);
}

// A PNG of the view into `file`; false with `error` set.
bool Snapshot(HostClient& client, CefRefPtr<CefBrowser> browser, const std::string& file, int timeoutMs,
              std::string& error) {
  std::string result, png;
  if (!DevTools(client, browser, "Page.captureScreenshot", "{}", timeoutMs, result)) {
    error = "no snapshot of the view: " + result;
    return false;
  }
  std::string data = JsonMember(result, "data", "\"");
  data = data.substr(0, data.find('"'));
  if (!DecodeBase64(data, png) || png.empty()) {
    error = "the browser's snapshot is not readable";
    return false;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  out.close();
  if (!out) {
    error = "cannot write the snapshot " + file;
    return false;
  }
  return true;
}

// What the browser does; the framework objects it holds are released before the loader closes.
int RunBrowser(const Options& options, const std::vector<HostCommand>& commands) {
  const std::string url = options.page.find("://") != std::string::npos ? options.page : "app://ui/" + options.page;
  CefRefPtr<HostClient> client = new HostClient();
  client->startUrl = url;
  client->toggleDevTools = options.window;
  // Changes come on the watch's thread and are acted on in the UI loop.
  FileWatch watch([client](const std::string& name) {
    CefPostTask(TID_UI, new FunctionTask([client, name] { client->FileChanged(name); }));
  });
  if (options.watch) {
    if (!watch.Ready()) return Fail("files cannot be watched for changes on this system", 2);
    client->watch = &watch;
  }
  CefRefPtr<CefBrowser> browser = CefBrowserHost::CreateBrowserSync(CefWindowInfo(), client, url, CefBrowserSettings());
  CefRefPtr<CefRegistration> observing =
      browser ? browser->GetHost()->AddDevToolsMessageObserver(client.get()) : nullptr;
  if (!browser) return Fail("the render process could not be started: " + GlobalCEFApp->BrowserSubprocessPath(), 2);
  auto close = [&] {
    observing = nullptr;
    browser->GetHost()->CloseBrowser(true);
    browser = nullptr;
  };
  int result = 0;
  int waited = 0;  // the native events the waits so far have asked for
  int timeoutMs = options.timeoutMs;
  if (!client->RunUntil([&] { return client->loaded; }, options.timeoutMs) && !client->terminated)
    result = Fail("the page did not load in time: " + url, 4);
  else if (client->loaded && (client->firstStatus == 0 || client->firstStatus >= 400))
    result = Fail("the page cannot be loaded: " + url +
                      (client->firstStatus ? " (status " + std::to_string(client->firstStatus) + ")"
                                           : " (it could not be fetched)"),
                  2);
  // The commands, and with --watch again after each reload of the page.
  for (;;) {
    for (size_t i = 0; i < commands.size() && result == 0 && !client->terminated; ++i) {
      const HostCommand& c = commands[i];
      if (c.kind == HostCommand::kSend) {
        CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(c.name);
        std::string error;
        for (size_t k = 0; k < c.entries.size() && error.empty(); ++k)
          AddEntry(message->GetArgumentList(), k, c.entries[k], error);
        if (!error.empty()) {
          result = Fail(error, 1);
          break;
        }
        std::cout << "> send " << DescribeMessage(message) << std::endl;
        // The scene file the host names is the one file on its disk the page may read, for as long as
        // the host runs.
        CefRefPtr<CefListValue> entries = message->GetArgumentList();
        if (os::SameTextIgnoringCase(c.name, "TCefV8HandlerThreeJsFrame.loadSceneFromDisk") && entries->GetSize() > 0 &&
            entries->GetType(0) == VTYPE_STRING)
          GrantAppSchemeFile(entries->GetString(0).ToString());
        browser->GetMainFrame()->SendProcessMessage(PID_RENDERER, message);
      } else if (c.kind == HostCommand::kJs) {
        std::cout << "> js " << c.name << std::endl;
        browser->GetMainFrame()->ExecuteJavaScript(c.name, browser->GetMainFrame()->GetURL(), 1);
      } else if (c.kind == HostCommand::kPointer || c.kind == HostCommand::kSnapshot) {
        std::cout << "> " << c.text << std::endl;
        std::string error;
        const bool done = c.kind == HostCommand::kPointer ? Pointer(*client, browser, c, timeoutMs, error)
                                                          : Snapshot(*client, browser, c.name, timeoutMs, error);
        if (!done && !client->terminated) result = Fail(error, 5);
      } else if (c.kind == HostCommand::kSave) {
        std::cout << "> " << c.text << std::endl;
        std::string bytes;
        if (client->lastDataUrl.empty()) {
          result = Fail("no native event has carried a data URL to save", 5);
        } else if (!DataUrlBytes(client->lastDataUrl, bytes)) {
          result = Fail("the last data URL is not base64: " + EscapeText(client->lastDataUrl.substr(0, 40)), 5);
        } else {
          std::ofstream out(c.name, std::ios::binary | std::ios::trunc);
          out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
          out.close();
          if (!out) result = Fail("cannot write " + c.name, 5);
        }
      } else if (c.kind == HostCommand::kKey) {
        std::cout << "> " << c.text << std::endl;
        std::string error;
        if (!Key(*client, browser, c, timeoutMs, error) && !client->terminated) result = Fail(error, 5);
      } else if (c.kind == HostCommand::kWait) {
        waited += c.count;
        const int target = waited;
        if (!client->RunUntil([&] { return client->events >= target; }, timeoutMs) && !client->terminated)
          result = Fail("timed out waiting for native events (" + std::to_string(c.count - (target - client->events)) +
                            " of " + std::to_string(c.count) + ")",
                        4);
      } else if (c.kind == HostCommand::kDevTools) {
        std::cout << "> " << c.text << std::endl;
        if (c.name == "close")
          browser->GetHost()->CloseDevTools();
        else
          browser->GetHost()->ShowDevTools(CefWindowInfo(), nullptr, CefBrowserSettings(), CefPoint());
        std::cout << "devtools " << (browser->GetHost()->HasDevTools() ? "shown" : "closed") << std::endl;
      } else if (c.kind == HostCommand::kTimeout) {
        timeoutMs = c.count;
      } else {
        client->RunUntil([] { return false; }, c.count);
      }
    }
    // What the last commands set off: printed until the page has been quiet for a moment.
    for (int round = 0; round < 20 && result == 0 && !client->terminated; ++round) {
      const int before = client->activity;
      client->RunUntil([] { return false; }, 150);
      if (client->activity == before) break;
    }
    if (!options.watch || result != 0 || client->terminated || client->closed) break;
    std::cout << "(watching " << watch.Count() << " files for changes)" << std::endl;
    while (client->changed.empty() && !client->closed && !client->terminated)
      client->RunUntil([&] { return !client->changed.empty() || client->closed; }, 3600 * 1000);
    if (client->changed.empty()) break;
    std::cout << "reloaded (" << EscapeText(client->changed) << " changed)" << std::endl;
    client->changed.clear();
    watch.Clear();  // the files the page loads now are watched
    client->loaded = false;
    client->events = waited = 0;
    timeoutMs = options.timeoutMs;
    browser->ReloadIgnoreCache();
    if (!client->RunUntil([&] { return client->loaded; }, timeoutMs) && !client->terminated) {
      result = Fail("the page did not load in time: " + url, 4);
      break;
    }
  }
  if (options.window && result == 0 && !client->terminated && !client->closed) {
    std::cout << "(the window stays open until it is closed)" << std::endl;
    while (!client->closed && !client->terminated) client->RunUntil([&] { return client->closed; }, 3600 * 1000);
  }
  if (client->terminated && result == 0)
    result = Fail("the render process ended unexpectedly: " + client->terminationReason, 3);
  close();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return Usage();
  std::vector<std::string> lines = options.commands;
  if (!options.script.empty()) {
    std::string text, error;
    if (!ReadWholeFile(options.script, text, error)) return Fail("cannot read the script " + options.script, 2);
    // Editors on Windows start a UTF-8 file with a byte-order mark; it is no part of the first command.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  std::vector<HostCommand> commands;
  for (const std::string& line : lines) {
    HostCommand command;
    bool skip = false;
    std::string error;
    if (!ParseCommand(line, command, skip, error)) return Fail(error, 1);
    if (!skip) commands.push_back(command);
  }

  std::error_code ec;
  std::filesystem::path pages = std::filesystem::absolute(options.pages, ec);
  if (!std::filesystem::is_directory(pages, ec)) return Fail("page folder not found: " + options.pages, 2);

  TCefLoader::startMainProcess(desktop::TempFolder() + "cad_host", "en-US");
  if (!GlobalCEFApp) {
    std::string why = CefLibraryError();
    return Fail("the browser framework could not be started" + (why.empty() ? std::string() : ": " + why), 2);
  }
  const std::string webHost = GlobalCEFApp->BrowserSubprocessPath();
  if (access(webHost.c_str(), X_OK) != 0) {
    TCefLoader::closeProcess();
    return Fail("MorviaWebHost not found: " + webHost, 2);
  }
  std::string root = pages.lexically_normal().string();
  if (root.back() != '/') root += '/';
  SetAppSchemeRootPath(root);

  int result = RunBrowser(options, commands);
  TCefLoader::closeProcess();
  return result;
}
