#pragma once
// Base classes of the component layer for objects the web host hands to the framework.

#include "platform/cef/cef_browser.h"
#include "platform/cef/cef_resource.h"
#include "platform/cef/cef_v8.h"

// A V8 handler: native functions of an extension reach Execute. The base handles nothing.
class TCefv8HandlerOwn : public CefV8Handler {
 public:
  bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override {
    (void)name, (void)object, (void)arguments, (void)retval, (void)exception;
    return false;
  }
  IMPLEMENT_REFCOUNTING(TCefv8HandlerOwn);
};

// A resource handler created for one request by a scheme handler factory. The base answers
// nothing: ProcessRequest and ReadResponse report false, Skip fails, Cancel does nothing.
class TCefResourceHandlerOwn : public CefResourceHandler {
 public:
  // The request's browser and frame (either may be absent), scheme name and request.
  TCefResourceHandlerOwn(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& schemeName,
                         CefRefPtr<CefRequest> request)
      : browser_(std::move(browser)), frame_(std::move(frame)), schemeName_(schemeName), request_(std::move(request)) {}

  bool ProcessRequest(CefRefPtr<CefRequest>, CefRefPtr<CefCallback>) override { return false; }
  void GetResponseHeaders(CefRefPtr<CefResponse>, int64_t& responseLength, CefString& redirectUrl) override {
    responseLength = 0;
    redirectUrl = CefString();
  }
  bool Skip(int64_t, int64_t& bytesSkipped, CefRefPtr<CefResourceSkipCallback>) override {
    bytesSkipped = -2;  // skipping ahead is not supported
    return false;
  }
  bool ReadResponse(void*, int, int& bytesRead, CefRefPtr<CefCallback>) override {
    bytesRead = 0;
    return false;
  }
  void Cancel() override {}

 protected:
  CefRefPtr<CefBrowser> browser_;
  CefRefPtr<CefFrame> frame_;
  CefString schemeName_;
  CefRefPtr<CefRequest> request_;

  IMPLEMENT_REFCOUNTING(TCefResourceHandlerOwn);
};
