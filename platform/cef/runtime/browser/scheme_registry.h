#pragma once
// The scheme handler factories the browser process serves resource requests with. Registration is
// open while the browser process's framework runs; requests look factories up from the browsers'
// worker threads.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/cef/cef_scheme.h"

namespace cefrt {

using SchemeHandlerFactories = std::map<std::pair<std::string, std::string>, CefRefPtr<CefSchemeHandlerFactory>>;

// The framework starts: registrations are taken from now on.
void OpenSchemeHandlerFactories();
// The framework shuts down: registrations are refused, and the factories registered are handed to
// the caller, to be released outside the registry's lock (their destructors may call back).
SchemeHandlerFactories CloseSchemeHandlerFactories();

// `factory` answers `scheme` for host `domain` (empty: every host), both without regard to ASCII
// letter case; a null factory removes the registration. False while closed or for an empty scheme.
bool RegisterSchemeHandlerFactory(const CefString& scheme, const CefString& domain,
                                  CefRefPtr<CefSchemeHandlerFactory> factory);
bool ClearSchemeHandlerFactories();
// `name` (a scheme or host name) in the form registrations and lookups use: ASCII lower case.
std::string SchemeKey(std::string name);

// The schemes factories are registered for.
std::vector<std::string> FactorySchemes();
// The schemes the engine serves itself (http, file, data, ...), whatever factory is registered.
bool EngineScheme(const std::string& scheme);
// The application's own schemes, in lower case: those it serves itself through a factory. Pages of
// their origins are its own (own_origin.h).
std::vector<std::string> OwnSchemes();
// Whether an origin or URL has one of them. Asked for every message a page sends: it copies nothing.
bool IsOwnPage(const std::string& originOrUrl);
// The factory that answers `scheme` and `domain` (one registered for every host as a fallback).
CefRefPtr<CefSchemeHandlerFactory> FindSchemeHandlerFactory(const std::string& scheme, const std::string& domain);

}  // namespace cefrt
