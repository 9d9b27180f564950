#include "platform/cef/runtime/renderer/web_process.h"

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>
#include <webkit/webkit-web-process-extension.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/cef/runtime/common/media_route.h"
#include "platform/cef/runtime/common/own_origin.h"
#include "platform/cef/runtime/common/process.h"
#include "platform/cef/runtime/common/user_message.h"
#include "platform/cef/runtime/renderer/console_budget.h"
#include "platform/cef/runtime/renderer/engine.h"
#include "platform/cef/runtime/renderer/render_side.h"
#include "platform/cef/runtime/renderer/v8_context.h"
#include "platform/cef/runtime/renderer/v8_value.h"

namespace cefrt {
namespace {

// The module's entry: the sub-process program's main, given its arguments (program first).
using ModuleEntry = int (*)(int argc, char** argv);
constexpr const char* kModuleEntry = "morvia_web_host_main";
// How long the first page waits for the module's entry to hand over its application: a module
// that never does leaves its pages without the application's extensions, not the page hanging.
constexpr auto kHandoverWait = std::chrono::seconds(20);

// What the entry's thread hands the main thread.
struct Handover {
  std::mutex mutex;
  std::condition_variable changed;
  bool offered = false;   // the entry's render process has started
  bool finished = false;  // the entry has returned, or never ran
  CefRefPtr<CefApp> app;
};

Handover& TheHandover() {
  static Handover* handover = new Handover();  // lives until the process ends: the entry blocks on it
  return *handover;
}

bool inWebProcess = false;
std::vector<std::string> ownSchemes;  // set before the first page
size_t maxMessageBytes = kDefaultMaxMessageBytes;
std::string mediaRoute, mediaSecret;  // the media route's base URL (or empty) and its secret
// The rest is the main thread's.
bool renderSideStarted = false;
std::map<int, WebKitWebPage*> pagesByBrowser;  // browser id -> page (not counted: pages report their end)

// The console API shows all its arguments, as one text (JSON where a value has one); the engine's
// own console message would carry the first alone, up to its first NUL, and name this wrapper as
// its source. The line goes to the browser whole, with the place in the page that called (the
// second line of the stack: the first is the wrapper's), and on to the engine's console too. An
// uncaught exception whose message holds a NUL is said the same way, instead of cut by the engine.
constexpr const char* kConsoleExtensionName = "v8/console";
const char* const kConsoleExtension = R"JS((function() {
  native function report();
  const MakeError = Error;
  const LIMIT = 16384;
  const show = (v) => {
    if (typeof v === 'string') return v;
    try { const j = JSON.stringify(v); return j === undefined ? String(v) : j; } catch (e) { return String(v); }
  };
  const caller = (stack) => {
    const m = /^(?:[^@\n]*@)?(.*):(\d+):\d+$/.exec(String(stack || '').split('\n')[1] || '');
    return m ? [m[1], Number(m[2])] : ['', 0];
  };
  for (const [name, level] of [['log', 'log'], ['info', 'log'], ['debug', 'debug'], ['warn', 'warning'], ['error', 'error']]) {
    const original = console[name];
    console[name] = function(...args) {
      let text = args.map(show).join(' ');
      if (text.length > LIMIT) text = text.slice(0, LIMIT) + `... (${text.length - LIMIT} more characters cut)`;
      const [source, line] = caller(new MakeError().stack);
      report(level, text, source, line);
      return original.call(console, text);
    };
  }
  addEventListener('error', (event) => {
    if (typeof event.message !== 'string' || !event.message.includes('\0')) return;
    report('error', event.message, String(event.filename || ''), Number(event.lineno) || 0);
    event.preventDefault();
  });
})();
)JS";

// What the runtime keeps in every frame's own hands, before any script of the frame runs:
// - The engine does not say which frame a dialog is for: each frame says so itself, just before it
//   opens one (the note goes ahead of the engine's own request, on the same way to the browser).
// - A foreign frame's beforeunload handlers never run: they could hold the application's page on a
//   question of the frame's. Nor does it write the clipboard from script (said to the browser).
// - No sub-frame of an own page navigates the page (the engine lets any frame take the top to the
//   top's own origin, and with a user's click anywhere): each frame element of an own page is
//   sandboxed before its document comes, with everything but top navigation (the page's own
//   sandbox, if it has one, loses top navigation only). The engine takes a frame's sandbox when
//   its document is made, after this script has seen the element.
constexpr const char* kGuardExtensionName = "v8/guard";
const char* const kGuardExtension = R"JS((function() {
  native function note();
  for (const name of ['alert', 'confirm', 'prompt', 'print']) {
    const original = window[name];
    if (typeof original !== 'function') continue;
    // alert and its like return once their dialog is over, or at once when the engine would not
    // show it: either way the frame's word is withdrawn, lest a later dialog of another frame take it.
    const modal = name !== 'print';
    window[name] = {[name](...args) {
      note(name);
      try { return Reflect.apply(original, this, args); } finally { if (modal) note('end ' + name); }
    }}[name];
  }
  if (!note('own')) {
    addEventListener('beforeunload', (event) => event.stopImmediatePropagation(), true);
    // The desktop's clipboard is the user's: a foreign frame does not write it, not after a click
    // either (the engine asks nobody for that).
    const refused = () => { note('clipboard'); return false; };
    if (typeof Clipboard === 'function')
      for (const name of ['write', 'writeText'])
        Clipboard.prototype[name] = {[name]() {
          refused();
          return Promise.reject(new DOMException('The clipboard is not this frame\'s to write', 'NotAllowedError'));
        }}[name];
    const execCommand = Document.prototype.execCommand;
    Document.prototype.execCommand = {execCommand(command, ...rest) {
      if (/^(copy|cut)$/i.test(String(command))) return refused();
      return Reflect.apply(execCommand, this, [command, ...rest]);
    }}.execCommand;
    return;
  }
  const all = 'allow-scripts allow-same-origin allow-forms allow-modals allow-popups ' +
              'allow-popups-to-escape-sandbox allow-downloads allow-pointer-lock';
  const guard = (frame) => {
    const asked = frame.getAttribute('sandbox');
    const kept = asked === null ? all : asked.split(/\s+/).filter((t) => t && !/^allow-top-navigation/i.test(t)).join(' ');
    if (asked !== kept) frame.setAttribute('sandbox', kept);
  };
  const frames = (node) => {
    if (node.nodeType !== 1) return;
    if (node.localName === 'iframe' || node.localName === 'frame') guard(node);
    if (node.firstElementChild) for (const f of node.querySelectorAll('iframe, frame')) guard(f);
  };
  new MutationObserver((records) => {
    for (const r of records) {
      if (r.type === 'attributes') guard(r.target);
      else for (const n of r.addedNodes) frames(n);
    }
  }).observe(document, {childList: true, subtree: true, attributes: true, attributeFilter: ['sandbox']});
})();
)JS";

WebKitWebPage* PageOf(CefRefPtr<CefBrowser> browser) {
  auto it = browser ? pagesByBrowser.find(browser->GetIdentifier()) : pagesByBrowser.end();
  return it == pagesByBrowser.end() ? nullptr : it->second;
}

void SendToView(WebKitWebPage* page, WebKitUserMessage* message) {
  if (page && message) webkit_web_page_send_message_to_view(page, message, nullptr, nullptr, nullptr);
}

// Process messages sent to the browser and not yet taken by it. A page that raises events faster
// than the browser takes them (or a browser that stopped reading) would otherwise pile them up
// without end: while 64 MB of them wait (each counted with what the engine's transport adds to it),
// a new one is dropped; the browser is told at once, and again with the count once it has caught
// up. A message larger than that goes when none waits, so that even the largest a page may send
// arrive whole when the browser keeps up. A burst of small events, as a host's own burst of
// messages sets off, stays far below that. The browser says how many of a page's messages it has
// taken, in order, a batch at a time (a taken message); a page that goes takes its own with it.
constexpr size_t kMaxUnconfirmedBytes = size_t{64} << 20;
constexpr size_t kMessageOverhead = 512;
constexpr size_t kMaxUnconfirmed = kMaxUnconfirmedBytes / kMessageOverhead;
struct Outbox {
  size_t messages = 0, bytes = 0;
  size_t dropped = 0;
  std::string droppedFrom;                        // the URL of the frame whose message was dropped first
  std::map<guint64, std::deque<size_t>> waiting;  // by page id: the cost of each message not yet taken
} outbox;                                         // main thread only

std::string Megabytes(size_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
  return text;
}

// The first `count` messages `page` sent that wait are taken (all that wait, when the browser
// counts more: a page of another web process before a navigation, say). Null `page`: it went.
void Taken(WebKitWebPage* page, guint64 pageId, size_t count) {
  auto it = outbox.waiting.find(pageId);
  if (it == outbox.waiting.end()) return;
  std::deque<size_t>& costs = it->second;
  for (; count > 0 && !costs.empty(); --count) {
    outbox.messages -= 1;
    outbox.bytes -= costs.front();
    costs.pop_front();
  }
  if (costs.empty()) outbox.waiting.erase(it);
  if (page && outbox.dropped > 0 && outbox.messages <= kMaxUnconfirmed / 2 &&
      outbox.bytes <= kMaxUnconfirmedBytes / 2) {
    SendToView(page, PackConsoleMessage(LOGSEVERITY_ERROR,
                                        "the browser has caught up; " + std::to_string(outbox.dropped) +
                                            " process messages to it were dropped in all while its backlog was full",
                                        outbox.droppedFrom, 0));
    outbox.dropped = 0;
  }
}

void SendProcessMessage(Frame* frame, CefProcessMessage* message, size_t size) {
  WebKitWebPage* page = PageOf(frame->GetBrowser());
  if (!page) return;
  const size_t cost = size + kMessageOverhead;
  if (outbox.messages > 0 && (outbox.messages >= kMaxUnconfirmed || outbox.bytes + cost > kMaxUnconfirmedBytes)) {
    if (outbox.dropped++ == 0) {
      outbox.droppedFrom = frame->GetURL();
      SendToView(page, PackConsoleMessage(LOGSEVERITY_ERROR,
                                          "process messages to the browser are being dropped: a backlog of " +
                                              Megabytes(outbox.bytes) + " in " + std::to_string(outbox.messages) +
                                              " messages has not been taken by it yet (the first dropped: " +
                                              message->GetName().ToString() + ", " + std::to_string(size) + " bytes)",
                                          outbox.droppedFrom, 0));
    }
    return;
  }
  // The browser judges the message by the frame it names (see OnWindowObjectCleared).
  WebKitUserMessage* packed = PackProcessMessage(message, frame->GetIdentifier());
  if (!packed) {
    SendToView(page, PackConsoleMessage(LOGSEVERITY_ERROR,
                                        "the process message " + message->GetName().ToString() + " of " +
                                            std::to_string(size) + " bytes could not be sent: no memory for it",
                                        frame->GetURL(), 0));
    return;
  }
  outbox.messages += 1;
  outbox.bytes += cost;
  outbox.waiting[webkit_web_page_get_id(page)].push_back(cost);
  SendToView(page, packed);
}

// A message larger than a page may send: its script hears of it as a RangeError, the browser at
// once, from the page that sent it.
void RefuseProcessMessage(Frame* frame, const std::string& why) {
  if (WebKitWebPage* page = PageOf(frame->GetBrowser()))
    SendToView(page, PackConsoleMessage(LOGSEVERITY_ERROR, why + ": it was not sent", frame->GetURL(), 0));
}

ConsoleBudget consoleBudget;  // main thread only

// Whether a console line of `bytes` from the frame goes to the browser (see console_budget.h); the
// budget's notice goes ahead of it.
bool Budgeted(WebKitWebPage* page, const std::string& frameId, const std::string& url, bool own, size_t bytes) {
  const ConsoleBudget::Verdict verdict = consoleBudget.Take(frameId, url, own, bytes, g_get_monotonic_time());
  if (!verdict.notice.empty()) SendToView(page, PackConsoleMessage(LOGSEVERITY_WARNING, verdict.notice, url, 0));
  return verdict.send;
}

// The console extension's reports: (level, text, source, line) from the frame that called.
class ConsoleReport : public CefV8Handler {
 public:
  bool Execute(const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&,
               CefString&) override {
    if (arguments.size() != 4 || !arguments[0]->IsString() || !arguments[1]->IsString()) return true;
    Engine* engine = Engine::Existing();
    Context* context = engine ? engine->CurrentContext() : nullptr;
    CefRefPtr<CefFrame> frame = context ? context->GetFrame() : nullptr;
    WebKitWebPage* page = frame ? PageOf(frame->GetBrowser()) : nullptr;
    if (!page) return true;
    // A sub-frame's line says where it came from, as its events do.
    std::string text = CutConsoleLine(arguments[1]->GetStringValue());
    if (!frame->IsMain()) text += " from " + frame->GetURL().ToString();
    auto* known = dynamic_cast<Frame*>(frame.get());
    if (!Budgeted(page, frame->GetIdentifier(), frame->GetURL(), known && known->IsOwn(), text.size())) return true;
    const std::string level = arguments[0]->GetStringValue();
    const cef_log_severity_t severity = level == "error"     ? LOGSEVERITY_ERROR
                                        : level == "warning" ? LOGSEVERITY_WARNING
                                        : level == "debug"   ? LOGSEVERITY_VERBOSE
                                                             : LOGSEVERITY_INFO;
    SendToView(page, PackConsoleMessage(severity, text,
                                        arguments[2]->IsString() ? arguments[2]->GetStringValue().ToString() : "",
                                        arguments[3]->IsInt() ? arguments[3]->GetIntValue() : 0));
    return true;
  }

 private:
  IMPLEMENT_REFCOUNTING(ConsoleReport);
};

// The guard extension's notes: (kind), a dialog of the frame that calls; ('own') says whether the
// frame is one of the application's own.
class DialogNote : public CefV8Handler {
 public:
  bool Execute(const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval,
               CefString&) override {
    if (arguments.size() != 1 || !arguments[0]->IsString()) return true;
    Engine* engine = Engine::Existing();
    Context* context = engine ? engine->CurrentContext() : nullptr;
    CefRefPtr<CefFrame> frame = context ? context->GetFrame() : nullptr;
    if (!frame) return true;
    const std::string kind = arguments[0]->GetStringValue();
    if (kind == "own") {
      auto* own = dynamic_cast<Frame*>(frame.get());
      retval = MakeBool(own && own->IsOwn());
      return true;
    }
    SendToView(PageOf(frame->GetBrowser()), PackDialogNote(frame->GetIdentifier(), kind));
    return true;
  }

 private:
  IMPLEMENT_REFCOUNTING(DialogNote);
};

// The engine's console of a page: uncaught exceptions, failed loads and refused resources, as the
// engine words them. The console API's own lines came whole through the console extension.
void OnConsoleMessage(WebKitWebPage* page, WebKitConsoleMessage* message, gpointer) {
  const char* source = webkit_console_message_get_source_id(message);
  if (source && std::strcmp(source, kConsoleExtensionName) == 0) return;
  cef_log_severity_t level = LOGSEVERITY_INFO;
  switch (webkit_console_message_get_level(message)) {
    case WEBKIT_CONSOLE_MESSAGE_LEVEL_ERROR: level = LOGSEVERITY_ERROR; break;
    case WEBKIT_CONSOLE_MESSAGE_LEVEL_WARNING: level = LOGSEVERITY_WARNING; break;
    case WEBKIT_CONSOLE_MESSAGE_LEVEL_DEBUG: level = LOGSEVERITY_VERBOSE; break;
    default: break;
  }
  const char* raw = webkit_console_message_get_text(message);
  const std::string text = CutConsoleLine(raw ? raw : "");
  // The engine does not say which frame its line is for: its lines share the foreign frames' budget.
  const char* uri = webkit_web_page_get_uri(page);
  if (!Budgeted(page, "engine", uri ? uri : "", false, text.size())) return;
  SendToView(page, PackConsoleMessage(level, text, source ? source : "",
                                      static_cast<int>(webkit_console_message_get_line(message))));
}

// The render side's start, on the main thread, once the first page has a global (whose virtual
// machine is the one the engine must share): waits for the module's application, then
// OnWebKitInitialized. False when there is no engine to run the pages' extensions.
bool StartRenderer(JSCContext* global) {
  if (!renderSideStarted) {
    renderSideStarted = true;
    CefRefPtr<CefApp> app;
    {
      Handover& handover = TheHandover();
      std::unique_lock<std::mutex> lock(handover.mutex);
      if (!handover.changed.wait_for(lock, kHandoverWait, [&] { return handover.offered || handover.finished; }))
        std::fprintf(stderr, "web process %d: the sub-process module did not start in time\n", getpid());
      app = handover.app;
    }
    Engine::UseVirtualMachine(jsc_context_get_virtual_machine(global));
    MarkThread(TID_RENDERER);
    RenderSide& side = RenderSide::Get();
    side.SendThrough(SendProcessMessage);
    side.LimitMessages(maxMessageBytes, RefuseProcessMessage);
    if (Engine* engine = Engine::Get()) {
      engine->RegisterExtension(kConsoleExtensionName, kConsoleExtension, new ConsoleReport(), true);
      engine->RegisterExtension(kGuardExtensionName, kGuardExtension, new DialogNote(), true);
    }
    side.Start(app);
  }
  return Engine::Existing() != nullptr;
}

// The origin of the document whose global `global` is, read before any script of the page has run
// in it (so as the engine set it): "null" for an opaque origin, empty when it cannot be read.
std::string DocumentOrigin(JSCContext* global) {
  auto object = GRef<JSCValue>::Adopt(jsc_context_get_global_object(global));
  auto origin = GRef<JSCValue>::Adopt(object ? jsc_value_object_get_property(object.get(), "origin") : nullptr);
  std::string text = origin && jsc_value_is_string(origin.get()) ? StringOf(origin.get()) : std::string();
  jsc_context_clear_exception(global);
  return text;
}

void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (world != webkit_script_world_get_default()) return;
  auto global = GRef<JSCContext>::Adopt(webkit_frame_get_js_context_for_script_world(frame, world));
  if (!global || !StartRenderer(global.get())) return;
  const int id = static_cast<int>(webkit_web_page_get_id(page));
  const char* uri = webkit_frame_get_uri(frame);
  // Only the application's own pages get its extensions; a frame of any other origin (the news
  // from the internet, data:, a sandboxed frame) has no bridge and no way to one. The browser
  // hears what the frame is before any of its messages, to judge them by.
  const FrameInfo info{std::to_string(id) + "-" + std::to_string(webkit_frame_get_id(frame)), uri ? uri : "",
                       DocumentOrigin(global.get()), webkit_frame_is_main_frame(frame) != FALSE};
  SendToView(page, PackFrameInfo(info));
  RenderSide::Get().BrowserById(id)->AttachFrame(info.frameId, info.url, info.isMain, global.get(), info.origin,
                                                 IsOwnOrigin(info.origin, ownSchemes));
}

// Ends the web process the moment the browser process is gone (see kLifelineMessageName), from a
// thread of its own: the main thread may be stuck in a page's script.
void HoldLifeline(int fd) {
  static std::once_flag once;
  bool taken = false;
  std::call_once(once, [fd, &taken] {
    taken = true;
    std::thread([fd] {
      pollfd watch{fd, POLLIN, 0};
      while (poll(&watch, 1, -1) < 0 && errno == EINTR) {
      }
      _exit(0);
    }).detach();
  });
  if (!taken) close(fd);
}

gboolean OnPageMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (const std::uint32_t count = UnpackTaken(message); count > 0) {
    Taken(page, webkit_web_page_get_id(page), count);
    return TRUE;
  }
  if (int lifeline = UnpackLifeline(message); lifeline >= 0) {
    HoldLifeline(lifeline);
    return TRUE;
  }
  if (!IsProcessMessage(message)) return FALSE;
  CefRefPtr<CefProcessMessage> received = UnpackProcessMessage(message);
  if (renderSideStarted && received) {
    RenderSide& side = RenderSide::Get();
    CefRefPtr<Browser> browser = side.BrowserById(static_cast<int>(webkit_web_page_get_id(page)));
    // The host's messages are for its own pages: a page of another origin that has taken the
    // main frame (the browser let it navigate, or it did so as the message travelled) never sees
    // them, and the host hears so.
    const auto& frames = browser->Frames();
    Frame* main = !frames.empty() && frames.front()->IsMain() ? frames.front().get() : nullptr;
    if (main && main->IsOwn()) {
      side.Deliver(browser.get(), nullptr, received);
    } else {
      SendToView(page, PackConsoleMessage(LOGSEVERITY_ERROR,
                                          "the browser message " + received->GetName().ToString() +
                                              " was not delivered: the page shown is not the application's own (" +
                                              (main ? main->Origin() : std::string("no page yet")) + ")",
                                          main ? main->GetURL().ToString() : std::string(), 0));
    }
  }
  return TRUE;
}

void OnPageGone(gpointer id, GObject*) {
  Taken(nullptr, static_cast<guint64>(GPOINTER_TO_INT(id)), SIZE_MAX);
  pagesByBrowser.erase(GPOINTER_TO_INT(id));
  if (renderSideStarted) RenderSide::Get().CloseBrowser(GPOINTER_TO_INT(id));
}

// Media of the application's own schemes go the media route, which the engine plays from (see
// media_route.h); the page still names them by their own URLs.
gboolean OnSendRequest(WebKitWebPage*, WebKitURIRequest* request, WebKitURIResponse*, gpointer) {
  const char* uri = webkit_uri_request_get_uri(request);
  if (mediaRoute.empty() || !uri) return FALSE;
  std::string url = uri;
  // The player asks again by the route's URL (a range, a seek much later): it gets a fresh token.
  if (url.rfind(mediaRoute, 0) == 0) url = UrlOfMediaRoute(url.substr(mediaRoute.size()), mediaSecret, -1);
  if (url.empty() || !IsMediaUrl(url) || !IsOwnOrigin(url, ownSchemes)) return FALSE;
  const std::string routed =
      MediaRouteUrl(mediaRoute, mediaSecret, url, g_get_real_time() / 1000000 + kMediaRouteSeconds);
  if (!routed.empty()) webkit_uri_request_set_uri(request, routed.c_str());
  return FALSE;
}

void OnPageCreated(WebKitWebProcessExtension*, WebKitWebPage* page, gpointer) {
  const int id = static_cast<int>(webkit_web_page_get_id(page));
  pagesByBrowser[id] = page;
  g_signal_connect(page, "user-message-received", G_CALLBACK(OnPageMessage), nullptr);
  g_signal_connect(page, "console-message-sent", G_CALLBACK(OnConsoleMessage), nullptr);
  g_signal_connect(page, "send-request", G_CALLBACK(OnSendRequest), nullptr);
  g_object_weak_ref(G_OBJECT(page), OnPageGone, GINT_TO_POINTER(id));
}

// The module's entry, on a thread of its own; returns when the entry does.
void RunModule(const std::string& path, std::vector<std::string> args) {
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  auto entry = module ? reinterpret_cast<ModuleEntry>(dlsym(module, kModuleEntry)) : nullptr;
  if (!entry) {
    const char* why = dlerror();
    std::fprintf(stderr, "web process %d: the sub-process module cannot be used: %s\n", getpid(),
                 why ? why : path.c_str());
    return;
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  entry(static_cast<int>(args.size()), argv.data());
}

}  // namespace

void StartWebProcess(WebKitWebProcessExtension* extension, GVariant* data) {
  inWebProcess = true;
  std::string module;
  std::vector<std::string> args;
  if (data && g_variant_is_of_type(data, G_VARIANT_TYPE(kWebProcessDataType))) {
    const char* path = nullptr;
    GVariantIter* iter = nullptr;
    GVariantIter* schemes = nullptr;
    guint64 limit = 0;
    const char *media = nullptr, *secret = nullptr;
    g_variant_get(data, "(&sasast&s&s)", &path, &iter, &schemes, &limit, &media, &secret);
    if (limit > 0) maxMessageBytes = static_cast<size_t>(limit);
    mediaRoute = media;
    mediaSecret = secret;
    module = path;
    const char* arg = nullptr;
    while (g_variant_iter_loop(iter, "&s", &arg)) args.push_back(arg);
    g_variant_iter_free(iter);
    while (g_variant_iter_loop(schemes, "&s", &arg)) ownSchemes.push_back(arg);
    g_variant_iter_free(schemes);
  }
  g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(OnWindowObjectCleared),
                   nullptr);
  std::thread([module, args] {
    if (!module.empty() && !args.empty()) RunModule(module, args);
    Handover& handover = TheHandover();
    {
      std::lock_guard<std::mutex> lock(handover.mutex);
      handover.finished = true;
    }
    handover.changed.notify_all();
  }).detach();
}

bool InWebProcess() { return inWebProcess; }

int RunWebRenderProcess(CefRefPtr<CefApp> application) {
  Handover& handover = TheHandover();
  std::unique_lock<std::mutex> lock(handover.mutex);
  handover.app = application;
  handover.offered = true;
  handover.changed.notify_all();
  // The web process ends with the engine's main loop, never through here: the entry stays in its
  // render process until then.
  handover.changed.wait(lock, [] { return false; });
  return 0;
}

}  // namespace cefrt
