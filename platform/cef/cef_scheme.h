#pragma once
// Custom schemes: their registration at start, and the factories that answer their requests.

#include "platform/cef/cef_browser.h"
#include "platform/cef/cef_resource.h"

// Handed to CefApp::OnRegisterCustomSchemes; valid only during that call.
class CefSchemeRegistrar {
 public:
  // `options` is a sum of cef_scheme_options_t bits. False for an empty or already registered name.
  virtual bool AddCustomScheme(const CefString& scheme_name, int options) = 0;

 protected:
  virtual ~CefSchemeRegistrar() = default;
};

class CefSchemeHandlerFactory : public virtual CefBaseRefCounted {
 public:
  // A new handler for one request, or null to let the framework answer it. `browser` and `frame`
  // may be null.
  virtual CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                               const CefString& scheme_name, CefRefPtr<CefRequest> request) = 0;
};

// Registers `factory` for `scheme_name` and `domain_name` (empty: every host), replacing an earlier
// one. Works in the browser process once the framework runs; false otherwise.
bool CefRegisterSchemeHandlerFactory(const CefString& scheme_name, const CefString& domain_name,
                                     CefRefPtr<CefSchemeHandlerFactory> factory);
bool CefClearSchemeHandlerFactories();
