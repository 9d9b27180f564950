#pragma once
// A script global of the engine as the API's V8 context, and the exceptions script throws, as
// reports for C++.

#include <jsc/jsc.h>

#include <string>
#include <utility>

#include "platform/cef/cef_browser.h"
#include "platform/cef/cef_v8.h"
#include "platform/cef/runtime/common/gref.h"
#include "platform/cef/runtime/renderer/engine.h"

namespace cefrt {

class Exception : public CefV8Exception {
 public:
  Exception(std::string message, std::string file, int line)
      : message_(std::move(message)), file_(std::move(file)), line_(line) {}
  CefString GetMessage() override { return message_; }
  CefString GetScriptResourceName() override { return file_; }
  int GetLineNumber() override { return line_; }

 private:
  std::string message_, file_;
  int line_;
  IMPLEMENT_REFCOUNTING(Exception);
};

// Takes the exception `context` holds, if any, as a report for C++; the context is left without one.
CefRefPtr<CefV8Exception> TakeException(JSCContext* context);

class Context : public CefV8Context {
 public:
  Context(Engine* engine, GRef<JSCContext> context, CefFrame* frame);
  ~Context() override;

  bool IsValid() override { return frame_ != nullptr; }
  CefRefPtr<CefFrame> GetFrame() override { return frame_; }
  CefRefPtr<CefV8Value> GetGlobal() override;
  bool Enter() override;
  bool Exit() override;
  bool IsSame(CefRefPtr<CefV8Context> that) override { return that.get() == this; }
  bool Eval(const CefString& code, const CefString& script_url, int start_line, CefRefPtr<CefV8Value>& retval,
            CefRefPtr<CefV8Exception>& exception) override;

  JSCContext* Jsc() const { return context_.get(); }
  JSCValue* Global() const { return global_.get(); }
  const Helpers& GetHelpers() const { return helpers_; }
  // The frame is going away: the context stays usable for values held, but is no longer valid.
  void Detach() { frame_ = nullptr; }
  // The engine is shutting down: every engine reference goes.
  void LetGo();

 private:
  friend class Engine;
  Engine* engine_;
  GRef<JSCContext> context_;
  GRef<JSCValue> global_;
  Helpers helpers_;
  CefFrame* frame_;  // not counted: the frame owns the context and detaches it
  IMPLEMENT_REFCOUNTING(Context);
};

}  // namespace cefrt
