#pragma once
// A render process's browsers and frames, and where their messages to the browser go.
//
// Tests: the bridges' tests in webhost/bridge/ and platform/cef/v8_test.cpp, through the test
// support (cef_test_support.h), which runs a render side in the test's own process.

#include <functional>
#include <vector>

#include "platform/cef/cef_app.h"
#include "platform/cef/cef_test_support.h"
#include "platform/cef/runtime/renderer/v8_context.h"

namespace cefrt {

class Browser;

// The largest wire form of a message to the browser, unless the browser's switch says otherwise.
constexpr size_t kDefaultMaxMessageBytes = size_t{1} << 30;

class Frame : public CefFrame {
 public:
  Frame(Browser* browser, std::string id, std::string name, std::string url, bool isMain, bool own = true)
      : browser_(browser),
        id_(std::move(id)),
        name_(std::move(name)),
        url_(std::move(url)),
        isMain_(isMain),
        own_(own) {}

  bool IsValid() override { return browser_ != nullptr; }
  bool IsMain() override { return isMain_; }
  CefString GetName() override { return name_; }
  CefString GetIdentifier() override { return id_; }
  CefString GetURL() override { return url_; }
  CefRefPtr<CefBrowser> GetBrowser() override;
  CefRefPtr<CefV8Context> GetV8Context() override { return context_.get(); }
  void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override;
  void SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) override;

  // Whether the frame shows one of the application's own pages: only such a frame has the
  // application's extensions, may send to the browser and is handed browser messages.
  bool IsOwn() const { return own_; }
  // The frame's document's origin ("app://ui", "null" for an opaque one); empty when unknown.
  const std::string& Origin() const { return origin_; }
  void SetOrigin(std::string origin) { origin_ = std::move(origin); }

  // A fresh global of the engine's, or, given one, the global the web engine made for this frame.
  bool CreateContext(JSCContext* global = nullptr);
  // The browser is closing: the context is released and the frame becomes invalid.
  void Detach();

 private:
  Browser* browser_;  // not counted: the browser owns its frames and detaches them
  std::string id_, name_, url_, origin_;
  bool isMain_;
  bool own_;
  CefRefPtr<Context> context_;
  IMPLEMENT_REFCOUNTING(Frame);
};

class Browser : public CefBrowser {
 public:
  explicit Browser(int id) : id_(id) {}
  ~Browser() override { Close(false); }

  bool IsValid() override { return !frames_.empty(); }
  int GetIdentifier() override { return id_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override { return that.get() == this; }
  CefRefPtr<CefFrame> GetMainFrame() override { return frames_.empty() ? nullptr : frames_.front().get(); }
  CefRefPtr<CefFrame> GetFrameByName(const CefString& name) override;
  size_t GetFrameCount() override { return frames_.size(); }

  // A new frame with a fresh context; the first frame is the main frame. Null without an engine.
  CefRefPtr<Frame> AddFrame(const std::string& name, const std::string& url);
  // A frame of the web engine's got a new global (a document was loaded into it): the frame of
  // that id, if there is one, is released (OnContextReleased) and a new one takes its place, with
  // `global` as its context (OnContextCreated). `origin` is its document's, `own` whether that is
  // one of the application's. Null when the engine cannot take the global.
  CefRefPtr<Frame> AttachFrame(const std::string& id, const std::string& url, bool isMain, JSCContext* global,
                               const std::string& origin, bool own);
  // The frames' contexts are released (OnContextReleased first, with `notify`) and the frames
  // become invalid.
  void Close(bool notify = true);
  const std::vector<CefRefPtr<Frame>>& Frames() const { return frames_; }

 private:
  int id_;
  int nextFrame_ = 0;
  std::vector<CefRefPtr<Frame>> frames_;
  IMPLEMENT_REFCOUNTING(Browser);
};

// The render side of this process: its application, its browsers, and where its frames' messages
// to the browser go. Used on the render thread only.
class RenderSide {
 public:
  static RenderSide& Get();

  // The render process starts with `application`: its render-process handler gets
  // OnWebKitInitialized, before any context exists.
  void Start(CefRefPtr<CefApp> application);
  CefRefPtr<CefRenderProcessHandler> Handler() const { return handler_; }

  // Messages to the browser go to `send`, with the size of their wire form; until it is set, they
  // are kept for tests (TakeSent).
  using Send = std::function<void(Frame* frame, CefProcessMessage* message, size_t wireSize)>;
  void SendThrough(Send send) { send_ = std::move(send); }
  // A message whose wire form is larger than `maxBytes` is not sent: the native function that sent
  // it throws a RangeError saying so, and `refused` (when set) hears why.
  void LimitMessages(size_t maxBytes, std::function<void(Frame* frame, const std::string& why)> refused) {
    maxMessageBytes_ = maxBytes;
    refused_ = std::move(refused);
  }
  void SendToBrowser(Frame* frame, CefProcessMessage* message);
  // The messages kept since the last call, oldest first.
  std::vector<CefTestSentMessage> TakeSent();

  // The id the next browser gets (the browser process's id for this renderer).
  void SetNextBrowserId(int id) { nextBrowser_ = id; }
  CefRefPtr<Browser> CreateBrowser(const std::string& url);
  // The browser of that id, made without frames when there is none yet.
  CefRefPtr<Browser> BrowserById(int id);
  // The browser is gone: its frames are released.
  void CloseBrowser(int id);
  // A browser message arriving in wire form; true when the handler handled it.
  bool Deliver(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const std::string& wire);
  bool Deliver(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefProcessMessage> message);
  // Forgets everything: the browsers are closed, the application, the handler, the messages kept and
  // the registered extensions go.
  void Reset();

 private:
  RenderSide() = default;

  CefRefPtr<CefApp> app_;  // held while its handler is in use
  CefRefPtr<CefRenderProcessHandler> handler_;
  Send send_;
  size_t maxMessageBytes_ = kDefaultMaxMessageBytes;
  std::function<void(Frame* frame, const std::string& why)> refused_;
  std::vector<CefTestSentMessage> sent_;
  std::vector<CefRefPtr<Browser>> browsers_;
  int nextBrowser_ = 1;
};

}  // namespace cefrt
