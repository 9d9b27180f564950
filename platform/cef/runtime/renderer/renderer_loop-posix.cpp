#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>

#include <csignal>
#endif

#include <deque>

#include "platform/cef/runtime/common/channel.h"
#include "platform/cef/runtime/renderer/engine.h"
#include "platform/cef/runtime/renderer/page.h"
#include "platform/cef/runtime/renderer/render_side.h"
#include "platform/cef/runtime/renderer/renderer_loop.h"

namespace cefrt {
namespace {

int g_fd = -1;
// Frames that arrived while a resource was awaited, handled in order once it is in.
std::deque<std::pair<FrameKind, std::string>> g_pending;
uint32_t g_nextRequest = 1;

void SendConsole(cef_log_severity_t level, const std::string& text, const std::string& source, int line) {
  WriteFrame(g_fd, FrameKind::kConsoleMessage, FieldWriter().I32(level).Str(text).Str(source).I32(line).out);
}

// The page's console: every argument shown as text (JSON where it has one), joined by blanks.
const char* const kConsoleExtension = R"JS(var console = {}; (function() {
  const show = (v) => {
    if (typeof v === 'string') return v;
    try { const j = JSON.stringify(v); return j === undefined ? String(v) : j; } catch (e) { return String(v); }
  };
  console.log = function(...args) { native function ConsoleLog(); ConsoleLog(args.map(show).join(' ')); };
  console.info = console.log;
  console.debug = console.log;
  console.warn = function(...args) { native function ConsoleWarn(); ConsoleWarn(args.map(show).join(' ')); };
  console.error = function(...args) { native function ConsoleError(); ConsoleError(args.map(show).join(' ')); };
})();
)JS";

class ConsoleHandler : public CefV8Handler {
 public:
  bool Execute(const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>&, CefString&) override {
    cef_log_severity_t level = name == "ConsoleError"  ? LOGSEVERITY_ERROR
                               : name == "ConsoleWarn" ? LOGSEVERITY_WARNING
                                                       : LOGSEVERITY_INFO;
    std::string text = arguments.empty() || !arguments[0] ? "" : arguments[0]->GetStringValue().ToString();
    std::string source;
    if (Engine* engine = Engine::Existing())
      if (Context* context = engine->CurrentContext())
        if (CefRefPtr<CefFrame> frame = context->GetFrame()) source = frame->GetURL();
    SendConsole(level, text, source, 0);
    return true;
  }
  IMPLEMENT_REFCOUNTING(ConsoleHandler);
};

struct Fetched {
  int32_t status = 0;
  std::string statusText, mime, body;
};

// Asks the browser for `url` and waits for the answer; other frames meanwhile are kept for later.
// False when the connection ended or broke.
bool Fetch(const std::string& url, Fetched& out) {
  const uint32_t id = g_nextRequest++;
  if (!WriteFrame(g_fd, FrameKind::kResourceRequest, FieldWriter().U32(id).Str(url).out)) return false;
  for (;;) {
    FrameKind kind;
    std::string payload;
    if (ReadFrame(g_fd, kind, payload) != ReadResult::kFrame) return false;
    if (kind != FrameKind::kResourceResponse) {
      g_pending.emplace_back(kind, std::move(payload));
      continue;
    }
    FieldReader in(payload);
    uint32_t answered;
    if (!in.U32(answered) || !in.I32(out.status) || !in.Str(out.statusText) || !in.Str(out.mime) ||
        !in.Str(out.body) || !in.Done())
      return false;
    if (answered == id) return true;
  }
}

void ReportFailedLoad(const std::string& url, const Fetched& fetched) {
  std::string why = fetched.status == 0 ? fetched.statusText
                                        : "the server responded with a status of " + std::to_string(fetched.status) +
                                              " (" + fetched.statusText + ")";
  SendConsole(LOGSEVERITY_ERROR, "Failed to load resource: " + why, url, 0);
}

void RunScript(CefRefPtr<CefFrame> frame, const std::string& code, const std::string& url, int line) {
  CefRefPtr<CefV8Context> context = frame ? frame->GetV8Context() : nullptr;
  if (!context) return;
  CefRefPtr<CefV8Value> result;
  CefRefPtr<CefV8Exception> exception;
  if (!context->Eval(code, url, line, result, exception) && exception)
    SendConsole(LOGSEVERITY_ERROR, "Uncaught " + exception->GetMessage().ToString(),
                exception->GetScriptResourceName(), exception->GetLineNumber());
}

bool IsHtml(const std::string& mime) { return mime == "text/html" || mime == "application/xhtml+xml"; }

// The document and its scripts, in document order, in a new main frame. False when the connection
// ended on the way.
bool Load(CefRefPtr<Browser>& browser, const std::string& url) {
  browser = RenderSide::Get().CreateBrowser(url);
  Fetched page;
  if (!Fetch(url, page)) return false;
  CefRefPtr<CefFrame> frame = browser ? browser->GetMainFrame() : nullptr;
  if (page.status != 200) {
    ReportFailedLoad(url, page);
  } else if (IsHtml(page.mime)) {
    for (const PageScript& script : ExtractScripts(page.body)) {
      if (!script.runnable) continue;
      if (script.src.empty()) {
        RunScript(frame, script.code, url, script.line);
        continue;
      }
      const std::string scriptUrl = ResolveUrl(url, script.src);
      Fetched fetched;
      if (!Fetch(scriptUrl, fetched)) return false;
      if (fetched.status != 200) {
        ReportFailedLoad(scriptUrl, fetched);
      } else if (!IsRunnableScriptMime(fetched.mime)) {
        SendConsole(LOGSEVERITY_ERROR,
                    "Refused to execute script from '" + scriptUrl + "' because its MIME type ('" + fetched.mime +
                        "') is not executable.",
                    url, 0);
      } else {
        RunScript(frame, fetched.body, scriptUrl, 1);
      }
    }
  }
  return WriteFrame(g_fd, FrameKind::kLoadEnd, FieldWriter().I32(page.status).out);
}

}  // namespace

bool IsOpenChannel(int fd) {
  int type = 0;
  socklen_t size = sizeof type;
  return fcntl(fd, F_GETFD) != -1 && getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_STREAM;
}

void PrepareRenderer(int fd, const std::string& clientId) {
  g_fd = fd;
  fcntl(fd, F_SETFD, FD_CLOEXEC);  // not for the children a page's code might start
  RenderSide& side = RenderSide::Get();
  if (!clientId.empty() && clientId.size() < 9 && clientId.find_first_not_of("0123456789") == std::string::npos)
    side.SetNextBrowserId(std::stoi(clientId));
  side.SendThrough([](Frame*, const std::string& wire) { WriteFrame(g_fd, FrameKind::kProcessMessage, wire); });
  if (Engine* engine = Engine::Get()) engine->RegisterExtension("v8/console", kConsoleExtension, new ConsoleHandler());
}

namespace {
// A render process never outlives its browser, not even one killed outright while a page's endless
// script keeps this thread from reading the end of the connection: the kernel ends it with the
// browser that started it (from its UI thread, which lives as long as the browser). False when the
// browser is gone already.
bool EndWithTheBrowser(int fd) {
#ifdef __linux__
  struct ucred peer{};
  socklen_t length = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.pid == getpid()) return true;  // in-process
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return true;
  return getppid() == peer.pid;
#else
  (void)fd;
  return true;
#endif
}
}  // namespace

int RunRenderer(int fd) {
  if (!EndWithTheBrowser(fd)) {
    close(fd);
    return 0;
  }
  g_fd = fd;
  CefRefPtr<Browser> browser;
  RenderSide& side = RenderSide::Get();
  for (;;) {
    FrameKind kind;
    std::string payload;
    if (!g_pending.empty()) {
      kind = g_pending.front().first;
      payload = std::move(g_pending.front().second);
      g_pending.pop_front();
    } else if (ReadFrame(fd, kind, payload) != ReadResult::kFrame) {
      break;
    }
    FieldReader in(payload);
    if (kind == FrameKind::kNavigate) {
      std::string url;
      if (!in.Str(url) || !in.Done()) break;
      if (browser) continue;  // one document per render process
      if (!Load(browser, url)) break;
    } else if (kind == FrameKind::kProcessMessage) {
      // A message that is not well-formed never reaches the handler (Deliver refuses it).
      if (browser) side.Deliver(browser.get(), nullptr, payload);
    } else if (kind == FrameKind::kExecuteJavaScript) {
      std::string code, url;
      int32_t line;
      if (!in.Str(code) || !in.Str(url) || !in.I32(line) || !in.Done()) break;
      if (browser) RunScript(browser->GetMainFrame(), code, url, line);
    } else if (kind != FrameKind::kResourceResponse) {
      break;  // a kind only a renderer sends: this is no browser we can trust
    }
  }
  // Everything the engine holds goes on this thread, before the engine shuts down at exit.
  browser = nullptr;
  g_pending.clear();
  side.Reset();
  close(fd);
  g_fd = -1;
  return 0;
}

}  // namespace cefrt
