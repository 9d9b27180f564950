/*
 * Runs one render process per browser and exchanges frames with it over a Unix socket pair. Launch
 * spawns the process, sends the first navigation and starts two threads: ReadLoop sorts the
 * incoming frames, queues resource requests for WorkLoop and posts the rest to the UI loop, while
 * WorkLoop has Serve answer the requests one at a time. CloseBrowser undoes this in a fixed order:
 * mark closed, end the connection, reap the process, join both threads, then close the descriptor.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <vector>

#include "platform/cef/runtime/browser/browser_side.h"
#include "platform/cef/runtime/browser/renderer_switches.h"
#include "platform/cef/runtime/browser/resource_driver.h"
#include "platform/cef/runtime/browser/scheme_registry.h"
#include "platform/cef/runtime/browser/ui_loop.h"
#include "platform/cef/runtime/common/net.h"
#include "platform/cef/runtime/common/process.h"
#include "platform/cef/runtime/common/wire.h"

extern char** environ;

namespace cefrt {
namespace {

// The fd a render process finds its end of the socket pair on (--mojo-platform-channel-handle).
constexpr int kChildChannelFd = 3;
// How long a render process gets to end by itself before it is ended by force.
constexpr int kExitGraceMs = 3000;
constexpr int kReadChunk = 64 * 1024;

std::mutex g_openMutex;
// Holds a counted reference to each launched browser until CloseBrowser takes it out, so a browser
// stays alive even if the host drops its own. Guarded by g_openMutex.
std::vector<CefRefPtr<HostBrowser>> g_open;
std::atomic<int> g_nextId{1};

std::string Lower(std::string s) {
  // The cast matters where char is signed: tolower is undefined for negative values, which bytes
  // above 0x7F would become.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The handler's whole body, as the renderer takes it in one frame. False when the handler cancels.
bool Answer(CefRefPtr<CefResourceHandler> handler, CefRefPtr<CefRequest> request, CefRefPtr<CefResponse> response,
            std::string& body) {
  int64_t length = -1;
  if (!OpenResource(handler, request, response, length)) return false;
  // The stated length is only a hint to save regrowth. Below 1 GiB it is reserved up front; a
  // larger or unknown length lets the body grow with what is read.
  if (length > 0 && length < (int64_t{1} << 30)) body.reserve(static_cast<size_t>(length));
  std::vector<char> buffer(kReadChunk);
  while (int got = ReadResource(handler, buffer.data(), kReadChunk)) body.append(buffer.data(), static_cast<size_t>(got));
  return true;
}

}  // namespace

bool HostFrame::IsValid() { return browser_->IsValid(); }
// Each browser has just its main frame, so the suffix is constant: browser 7 gives "7-1".
CefString HostFrame::GetIdentifier() { return std::to_string(browser_->GetIdentifier()) + "-1"; }
CefRefPtr<CefBrowser> HostFrame::GetBrowser() { return browser_; }

void HostFrame::ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) {
  browser_->Send(FrameKind::kExecuteJavaScript, FieldWriter().Str(code).Str(script_url).I32(start_line).out);
}

void HostFrame::SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) {
  // The browser process reaches render processes only; a message that cannot travel is dropped.
  if (target_process != PID_RENDERER || !message) return;
  std::string wire = ToWire(message.get());
  if (!wire.empty()) browser_->Send(FrameKind::kProcessMessage, wire);
}

HostBrowser::HostBrowser(int id, CefRefPtr<CefClient> client, const std::string& url)
    : id_(id), client_(std::move(client)), frame_(new HostFrame(this, url)) {}

HostBrowser::~HostBrowser() {
  if (fd_ >= 0) close(fd_);
}

CefRefPtr<HostBrowser> HostBrowser::Create(CefRefPtr<CefClient> client, const std::string& url) {
  CefRefPtr<HostBrowser> browser = new HostBrowser(g_nextId++, std::move(client), url);
  if (!browser->Launch(url)) {
    // Without a process or threads there is nothing to tear down; the flag makes a later
    // CloseBrowser return at once.
    browser->closed_ = true;
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_openMutex);
  g_open.push_back(browser);
  return browser;
}

bool HostBrowser::Launch(const std::string& url) {
  const CefSettings settings = LastStart().settings;
  const std::string program = SubProcessProgram(settings);
  if (program.empty() || access(program.c_str(), X_OK) != 0) return false;
  std::vector<std::string> args = RendererArguments(program, settings);
  args.push_back("--renderer-client-id=" + std::to_string(id_));
  args.push_back("--mojo-platform-channel-handle=" + std::to_string(kChildChannelFd));

  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
  // Above the child's target fd, so dup2 always makes a fresh descriptor without close-on-exec.
  int childEnd = fcntl(pair[1], F_DUPFD_CLOEXEC, 10);
  close(pair[1]);
  if (childEnd < 0) {
    close(pair[0]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Both original ends are close-on-exec, so this copy is the one end of the pair the render
  // process inherits.
  posix_spawn_file_actions_adddup2(&actions, childEnd, kChildChannelFd);
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must not change until posix_spawn has
  // returned.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop the child's end: while it stayed open here, reading from pair[0] would
  // not report the end of the stream when the renderer exits.
  close(childEnd);
  if (rc != 0) {
    close(pair[0]);
    return false;
  }
  fd_ = pair[0];
  pid_ = pid;
  // Sent before the threads start and before Create hands the browser out, so the navigation is
  // the first frame on the connection.
  Send(FrameKind::kNavigate, FieldWriter().Str(url).out);
  reader_ = std::thread([this] { ReadLoop(); });
  worker_ = std::thread([this] { WorkLoop(); });
  return true;
}

bool HostBrowser::Send(FrameKind kind, const std::string& payload) {
  // Frames come from several threads, and the lock keeps each one whole. CloseBrowser resets fd_
  // under the same lock, so a late Send finds -1 and not a descriptor number reused elsewhere.
  std::lock_guard<std::mutex> lock(writeMutex_);
  if (fd_ < 0 || closed_) return false;
  return WriteFrame(fd_, kind, payload);
}

void HostBrowser::PostToClient(std::function<void(HostBrowser&)> task) {
  CefRefPtr<HostBrowser> self(this);
  UiLoop::Get().Post([self, task = std::move(task)] {
    // Tested when the task runs, not when it is posted: a task still queued when CloseBrowser
    // finishes is dropped, as client_ is null by then. The captured reference keeps the browser
    // alive until that moment.
    if (!self->closed_ && self->client_) task(*self);
  });
}

void HostBrowser::ReadLoop() {
  bool broken = false;
  for (;;) {
    FrameKind kind;
    std::string payload;
    ReadResult result = ReadFrame(fd_, kind, payload);
    if (result != ReadResult::kFrame) {
      // Once closed_ is set, a read error is the expected result of CloseBrowser shutting the
      // socket down and not a protocol violation.
      broken = result == ReadResult::kBroken && !closed_;
      break;
    }
    FieldReader in(payload);
    if (kind == FrameKind::kResourceRequest) {
      uint32_t requestId;
      std::string url;
      if (!in.U32(requestId) || !in.Str(url) || !in.Done()) {
        broken = true;
        break;
      }
      {
        std::lock_guard<std::mutex> lock(workMutex_);
        // Handed to the worker so that a slow scheme handler does not hold up the messages and
        // console output behind it.
        work_.emplace_back(requestId, std::move(url));
      }
      workWake_.notify_one();
    } else if (kind == FrameKind::kProcessMessage) {
      CefRefPtr<CefProcessMessage> message = FromWire(payload.data(), payload.size());
      if (!message) {
        broken = true;
        break;
      }
      PostToClient([message](HostBrowser& b) {
        b.client_->OnProcessMessageReceived(&b, b.frame_.get(), PID_RENDERER, message);
      });
    } else if (kind == FrameKind::kLoadEnd) {
      int32_t status;
      if (!in.I32(status) || !in.Done()) {
        broken = true;
        break;
      }
      PostToClient([status](HostBrowser& b) {
        // The handler is fetched inside the task because client_ belongs to the UI thread.
        if (CefRefPtr<CefLoadHandler> h = b.client_->GetLoadHandler()) h->OnLoadEnd(&b, b.frame_.get(), status);
      });
    } else if (kind == FrameKind::kConsoleMessage) {
      int32_t level, line;
      std::string text, source;
      if (!in.I32(level) || !in.Str(text) || !in.Str(source) || !in.I32(line) || !in.Done()) {
        broken = true;
        break;
      }
      PostToClient([level, text, source, line](HostBrowser& b) {
        if (CefRefPtr<CefDisplayHandler> h = b.client_->GetDisplayHandler())
          h->OnConsoleMessage(&b, static_cast<cef_log_severity_t>(level), text, source, line);
      });
    } else {
      broken = true;  // a kind only the browser sends
      break;
    }
  }
  if (closed_) return;  // CloseBrowser ended the connection and reaps the process
  // A renderer that breaks the protocol is not trusted to go on.
  if (broken) {
    // Once the process has been waited for, the system may give its pid to another one. Testing
    // reaped_ under the lock that Reap holds keeps the signal from reaching a stranger.
    std::lock_guard<std::mutex> lock(reapMutex_);
    if (!reaped_) kill(pid_, SIGKILL);
  }
  // The stream may end a little before the process does, so it gets the grace period to leave an
  // exit status. After the SIGKILL above the wait is short.
  int status = Reap(kExitGraceMs);
  cef_termination_status_t why = TS_ABNORMAL_TERMINATION;
  int code = 0;
  std::string text;
  if (broken) {
    why = TS_INTEGRITY_FAILURE;
    text = "the render process sent a malformed frame";
  } else if (WIFSIGNALED(status)) {
    code = WTERMSIG(status);
    // SIGSEGV (11) is reported as a crash with code 11, while SIGKILL, which Reap also sends after
    // its deadline, counts as killed. An ordinary exit, even with code 0, stays abnormal, since
    // the browser was not closed.
    why = code == SIGKILL || code == SIGTERM || code == SIGINT ? TS_PROCESS_WAS_KILLED : TS_PROCESS_CRASHED;
    text = "the render process was ended by signal " + std::to_string(code);
  } else {
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    text = "the render process exited with code " + std::to_string(code);
  }
  PostToClient([why, code, text](HostBrowser& b) {
    if (CefRefPtr<CefRequestHandler> h = b.client_->GetRequestHandler())
      h->OnRenderProcessTerminated(&b, why, code, text);
  });
}

void HostBrowser::WorkLoop() {
  for (;;) {
    std::pair<uint32_t, std::string> request;
    {
      std::unique_lock<std::mutex> lock(workMutex_);
      workWake_.wait(lock, [this] { return stopWork_ || !work_.empty(); });
      // Tested before the queue, so requests still waiting at close are dropped unanswered. The
      // lock is released before Serve, which lets the reader go on queueing while a handler works.
      if (stopWork_) return;
      request = std::move(work_.front());
      work_.pop_front();
    }
    Serve(request.first, request.second);
  }
}

void HostBrowser::Serve(uint32_t requestId, const std::string& url) {
  CefRefPtr<CefRequest> request = new Request();
  request->SetURL(url);
  CefRefPtr<CefResponse> response = new Response();
  std::string body;
  size_t schemeEnd = url.find("://");
  CefRefPtr<CefSchemeHandlerFactory> factory;
  std::string scheme;
  if (schemeEnd != std::string::npos) {
    scheme = Lower(url.substr(0, schemeEnd));
    size_t hostEnd = url.find_first_of("/?#", schemeEnd + 3);
    factory = FindSchemeHandlerFactory(scheme, Lower(url.substr(schemeEnd + 3, hostEnd - schemeEnd - 3)));
  }
  CefRefPtr<CefResourceHandler> handler = factory ? factory->Create(this, frame_.get(), scheme, request) : nullptr;
  if (!handler) {
    // Failures are answered too, with status 0 and an error name as the status text, so the
    // renderer gets a response for this request id.
    response->SetStatus(0);
    response->SetStatusText("net::ERR_UNKNOWN_URL_SCHEME");
  } else if (!Answer(handler, request, response, body)) {
    body.clear();
    response->SetStatus(0);
    response->SetStatusText("net::ERR_FAILED");
  }
  // Taken before the body is emptied below; the posted task carries this number and not a copy of
  // the bytes.
  const auto length = static_cast<int64_t>(body.size());
  FieldWriter out;
  out.U32(requestId).I32(response->GetStatus()).Str(response->GetStatusText()).Str(response->GetMimeType());
  out.Str(body);
  body.clear();
  // Posted before the renderer can act on the answer, so the client hears of a resource before
  // anything the resource sets off.
  PostToClient([request, response, length](HostBrowser& b) {
    if (CefRefPtr<CefRequestHandler> h = b.client_->GetRequestHandler())
      h->OnResourceLoadComplete(&b, b.frame_.get(), request, response, length);
  });
  Send(FrameKind::kResourceResponse, out.out);
}

int HostBrowser::Reap(int timeoutMs) {
  std::lock_guard<std::mutex> lock(reapMutex_);
  // ReadLoop and CloseBrowser may both come here, but a process can be waited for only once. The
  // second caller blocks on the mutex, then gets the stored status.
  if (reaped_) return waitStatus_;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    pid_t r = waitpid(pid_, &waitStatus_, WNOHANG);
    // An error other than an interruption, such as no such child, ends the wait too and leaves
    // waitStatus_ as it was.
    if (r == pid_ || (r < 0 && errno != EINTR)) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      // After SIGKILL the wait may block, since the process cannot ignore that signal. The loop
      // repeats only when a signal interrupts waitpid.
      kill(pid_, SIGKILL);
      while (waitpid(pid_, &waitStatus_, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  reaped_ = true;
  return waitStatus_;
}

void HostBrowser::CloseBrowser(bool) {
  // The exchange lets just the first call go on; later or nested calls return at once.
  if (closed_.exchange(true)) return;
  // The end of the connection tells the renderer to leave; one that does not is ended by force.
  shutdown(fd_, SHUT_WR);
  Reap(kExitGraceMs);
  // Wakes a reader still blocked in ReadFrame, for instance when some other process keeps the far
  // end open; without it the join could hang.
  shutdown(fd_, SHUT_RDWR);
  if (reader_.joinable()) reader_.join();
  {
    std::lock_guard<std::mutex> lock(workMutex_);
    stopWork_ = true;
  }
  workWake_.notify_all();
  // Waits for a request in progress, so a scheme handler that blocks delays the close. Its answer
  // goes nowhere, because Send refuses once closed_ is set.
  if (worker_.joinable()) worker_.join();
  {
    std::lock_guard<std::mutex> lock(writeMutex_);
    // Closed only after both joins, so neither thread can still be using the descriptor.
    close(fd_);
    fd_ = -1;
  }
  client_ = nullptr;  // a client that holds its browser would otherwise keep both alive
  // Erasing from g_open may drop the last other reference. Declared before the lock, self is
  // released after it, so a destructor run here does not hold g_openMutex.
  CefRefPtr<HostBrowser> self(this);
  std::lock_guard<std::mutex> lock(g_openMutex);
  std::erase(g_open, self);
}

void CloseAllBrowsers() {
  std::vector<CefRefPtr<HostBrowser>> open;
  {
    std::lock_guard<std::mutex> lock(g_openMutex);
    // CloseBrowser locks g_openMutex and erases from g_open, so the loop needs a copy and must run
    // without the lock.
    open = g_open;
  }
  for (auto& b : open) b->CloseBrowser(true);
}

}  // namespace cefrt
