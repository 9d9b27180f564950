/*
 * Gives the frames of a render process their script contexts, tells the application's handler when
 * contexts come and go, and carries messages between page scripts and the browser process. A
 * message from a script is measured first, then goes to the installed sender or, without one, to a
 * list kept for tests; one from the browser goes to the handler. Frames point back to their
 * browser uncounted, so they are detached before it goes. Where the handler is told of a release,
 * that comes before Detach, while the context is still valid.
 */
#include "platform/cef/runtime/renderer/render_side.h"

#include "platform/cef/runtime/common/wire.h"
#include "platform/cef/runtime/renderer/engine.h"

namespace cefrt {

CefRefPtr<CefBrowser> Frame::GetBrowser() { return browser_; }

void Frame::ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) {
  if (!context_) return;
  CefRefPtr<CefV8Value> result;
  CefRefPtr<CefV8Exception> exception;
  // A script that throws does so silently here: its result and its exception are both dropped.
  context_->Eval(code, script_url, start_line, result, exception);
}

void Frame::SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) {
  // A render process talks to the browser only.
  if (target_process != PID_BROWSER || !message || !browser_) return;
  RenderSide::Get().SendToBrowser(this, message.get());
}

bool Frame::CreateContext(JSCContext* global) {
  Engine* engine = Engine::Get();
  if (!engine) return false;
  context_ = global ? engine->AdoptContext(global, this, own_) : engine->CreateContext(this);
  return context_ != nullptr;
}

void Frame::Detach() {
  // Others may still hold the context, so it must forget this frame, which it does not count.
  if (context_) context_->Detach();
  context_ = nullptr;
  browser_ = nullptr;
}

CefRefPtr<CefFrame> Browser::GetFrameByName(const CefString& name) {
  for (auto& f : frames_)
    if (f->GetName() == name) return f.get();
  return nullptr;
}

CefRefPtr<Frame> Browser::AddFrame(const std::string& name, const std::string& url) {
  bool isMain = frames_.empty();
  // Browser 3 gives its frames the ids "3-1", "3-2"; a number is used up even when making the
  // context then fails.
  std::string id = std::to_string(id_) + "-" + std::to_string(++nextFrame_);
  CefRefPtr<Frame> frame = new Frame(this, id, name, url, isMain);
  if (!frame->CreateContext()) return nullptr;
  // Listed before the handler is told, so that it finds the frame through the browser.
  frames_.push_back(frame);
  if (CefRefPtr<CefRenderProcessHandler> handler = RenderSide::Get().Handler())
    handler->OnContextCreated(this, frame.get(), frame->GetV8Context());
  return frame;
}

CefRefPtr<Frame> Browser::AttachFrame(const std::string& id, const std::string& url, bool isMain, JSCContext* global,
                                      const std::string& origin, bool own) {
  CefRefPtr<CefRenderProcessHandler> handler = RenderSide::Get().Handler();
  for (auto it = frames_.begin(); it != frames_.end(); ++it) {
    if ((*it)->GetIdentifier() != id) continue;
    // Keeps the frame alive past the erase, until the handler has heard and it is detached.
    CefRefPtr<Frame> old = *it;
    frames_.erase(it);
    if (handler && old->GetV8Context()) handler->OnContextReleased(this, old.get(), old->GetV8Context());
    old->Detach();
    break;
  }
  CefRefPtr<Frame> frame = new Frame(this, id, "", url, isMain, own);
  frame->SetOrigin(origin);
  // By now the old frame is gone, so a failure leaves the browser with no frame of this id.
  if (!frame->CreateContext(global)) return nullptr;
  // The main frame comes first, as GetMainFrame expects.
  frames_.insert(isMain ? frames_.begin() : frames_.end(), frame);
  if (handler) handler->OnContextCreated(this, frame.get(), frame->GetV8Context());
  return frame;
}

void Browser::Close(bool notify) {
  std::vector<CefRefPtr<Frame>> frames;
  // Emptied first, so the browser is already invalid during the callbacks and a second Close finds
  // nothing to release.
  frames.swap(frames_);
  // The destructor passes false, since a browser being destroyed must not be handed out as a
  // counted reference.
  CefRefPtr<CefRenderProcessHandler> handler = notify ? RenderSide::Get().Handler() : nullptr;
  for (auto& f : frames) {
    if (handler && f->GetV8Context()) handler->OnContextReleased(this, f.get(), f->GetV8Context());
    f->Detach();
  }
}

RenderSide& RenderSide::Get() {
  static RenderSide* side = [] {
    // Its browsers hold engine contexts: at exit they go before the engine shuts down.
    Engine::ReleaseAtExit([] { RenderSide::Get().Reset(); });
    return new RenderSide();  // lives until the process ends
  }();
  return *side;
}

void RenderSide::Start(CefRefPtr<CefApp> application) {
  app_ = application;
  handler_ = application ? application->GetRenderProcessHandler() : nullptr;
  Engine::Get();
  if (handler_) handler_->OnWebKitInitialized();
}

void RenderSide::SendToBrowser(Frame* frame, CefProcessMessage* message) {
  // A message that cannot travel (a dictionary in it) is dropped, as the framework drops it; one
  // larger than the limit is refused to the script that sent it.
  const size_t size = WireSize(message);
  if (size == 0) return;
  // With a limit of 1000, a message of 1000 bytes still goes and one of 1001 is refused.
  if (size > maxMessageBytes_) {
    const std::string why = "the message " + message->GetName().ToString() + " is " + std::to_string(size) +
                            " bytes, more than the " + std::to_string(maxMessageBytes_) +
                            " bytes a message to the browser may have";
    if (Engine* engine = Engine::Existing()) engine->ThrowRangeErrorAfterCall(why);
    if (refused_) refused_(frame, why);
    return;
  }
  if (send_) {
    send_(frame, message, size);
    return;
  }
  // Through the wire form and back, so tests see what the browser would read, apart from the
  // sender's object.
  const std::string wire = ToWire(message);
  CefRefPtr<CefProcessMessage> received = FromWire(wire.data(), wire.size());
  if (received) sent_.push_back({frame, received});
}

std::vector<CefTestSentMessage> RenderSide::TakeSent() {
  std::vector<CefTestSentMessage> sent;
  sent.swap(sent_);
  return sent;
}

CefRefPtr<Browser> RenderSide::CreateBrowser(const std::string& url) {
  CefRefPtr<Browser> browser = new Browser(nextBrowser_++);
  if (!browser->AddFrame("", url)) return nullptr;
  browsers_.push_back(browser);
  return browser;
}

CefRefPtr<Browser> RenderSide::BrowserById(int id) {
  for (auto& b : browsers_)
    if (b->GetIdentifier() == id) return b;
  // Invalid until it is given its first frame; the counter CreateBrowser numbers by is not
  // touched.
  CefRefPtr<Browser> browser = new Browser(id);
  browsers_.push_back(browser);
  return browser;
}

void RenderSide::CloseBrowser(int id) {
  for (auto it = browsers_.begin(); it != browsers_.end(); ++it) {
    if ((*it)->GetIdentifier() != id) continue;
    CefRefPtr<Browser> browser = *it;
    browsers_.erase(it);
    browser->Close();
    return;
  }
}

bool RenderSide::Deliver(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const std::string& wire) {
  // Malformed bytes become a null message, which the other overload turns down.
  return Deliver(browser, frame, FromWire(wire.data(), wire.size()));
}

bool RenderSide::Deliver(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefProcessMessage> message) {
  if (!message || !browser || !handler_) return false;
  if (!frame) frame = browser->GetMainFrame();
  return handler_->OnProcessMessageReceived(browser, frame, PID_BROWSER, message);
}

void RenderSide::Reset() {
  // The handler must still be set here, as Close reports the releases to it; messages kept
  // meanwhile are cleared below.
  for (auto& b : browsers_) b->Close();
  browsers_.clear();
  sent_.clear();
  app_ = nullptr;
  handler_ = nullptr;
  send_ = nullptr;
  if (Engine* engine = Engine::Existing()) engine->ForgetExtensions();
}

}  // namespace cefrt
