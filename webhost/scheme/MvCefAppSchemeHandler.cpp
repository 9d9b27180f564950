#include "webhost/scheme/MvCefAppSchemeHandler.h"

#include <mutex>
#include <set>

#include "platform/cef/cef_scheme.h"
#include "webhost/scheme/app_url.h"

namespace {

std::mutex rootMutex;
std::string appSchemeRoot;
std::set<std::string> grantedFiles;  // under rootMutex

class TAppSchemeHandlerFactory : public CefSchemeHandlerFactory {
 public:
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                       const CefString& schemeName, CefRefPtr<CefRequest> request) override {
    return TAppSchemeHandler::Create(browser, frame, schemeName, request);
  }
  IMPLEMENT_REFCOUNTING(TAppSchemeHandlerFactory);
};

}  // namespace

std::string AppSchemeRootPath() {
  std::lock_guard lock(rootMutex);
  return appSchemeRoot;
}

void SetAppSchemeRootPath(const std::string& root) {
  std::lock_guard lock(rootMutex);
  appSchemeRoot = root;
}

void GrantAppSchemeFile(const std::string& path) {
  const std::string granted = mvcef::GrantablePath(path);
  if (granted.empty()) return;
  std::lock_guard lock(rootMutex);
  grantedFiles.insert(granted);
}

void RevokeAppSchemeFile(const std::string& path) {
  std::lock_guard lock(rootMutex);
  grantedFiles.erase(mvcef::GrantablePath(path));
}

namespace {

bool Granted(const std::string& path) {
  std::lock_guard lock(rootMutex);
  return !path.empty() && grantedFiles.count(path) > 0;
}

}  // namespace

void RegisterAppSchemeHandlerFactory() {
  // Without a loaded framework the registration fails by itself; its result is not used.
  CefRegisterSchemeHandlerFactory("app", "", new TAppSchemeHandlerFactory);
}

std::string MimeTypeFromExtension(const std::string& extension) { return mvcef::MimeTypeFromExtension(extension); }

CefRefPtr<CefResourceHandler> TAppSchemeHandler::Create(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                        const CefString& schemeName, CefRefPtr<CefRequest> request) {
  return new TAppSchemeHandler(browser, frame, schemeName, request);
}

TAppSchemeHandler::TAppSchemeHandler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                     const CefString& schemeName, CefRefPtr<CefRequest> request)
    : TCefResourceHandlerOwn(browser, frame, schemeName, request) {}

std::string TAppSchemeHandler::MapUrlToFilePath(const std::string& url) {
  return mvcef::MapAppUrl(url, AppSchemeRootPath());
}

bool TAppSchemeHandler::Open(CefRefPtr<CefRequest> request, bool& handleRequest, CefRefPtr<CefCallback>) {
  handleRequest = true;
  FFound = false;
  FStatus = 404;
  FMimeType.clear();
  FStream.Clear();
  FOrigin = request ? mvcef::AppOrigin(request->GetHeaderByName("Origin").ToString()) : std::string();
  if (!request) return true;
  // A file the host granted, or one under the app root.
  const std::string url = request->GetURL().ToString();
  std::string path = mvcef::GrantedFileOfUrl(url);
  if (path.empty() || !Granted(path)) {
    if (mvcef::IsGrantedFileUrl(url) || AppSchemeRootPath().empty()) return true;
    path = MapUrlToFilePath(url);
  }
  switch (mvcef::LoadFile(path, FStream)) {
    case mvcef::LoadResult::kNotFound: return true;
    case mvcef::LoadResult::kFailed: FStatus = 500; return true;
    case mvcef::LoadResult::kLoaded:
      FMimeType = MimeTypeFromExtension(mvcef::PathExtension(path));
      FStatus = 200;
      FFound = true;
      return true;
  }
  return true;
}

void TAppSchemeHandler::GetResponseHeaders(CefRefPtr<CefResponse> response, int64_t& responseLength,
                                           CefString& redirectUrl) {
  redirectUrl = CefString();
  response->SetStatus(FStatus);
  // The application's files are for its own pages: another app:// origin may read them across
  // hosts, and no other origin may (a page from the web in a frame, data:, a sandboxed frame).
  if (!FOrigin.empty()) {
    response->SetHeaderByName("Access-Control-Allow-Origin", FOrigin, true);
    response->SetHeaderByName("Vary", "Origin", true);
  }
  if (FFound) {
    response->SetMimeType(FMimeType);
    response->SetStatusText("OK");
    response->SetHeaderByName("Cache-Control", "no-cache", true);
    responseLength = static_cast<int64_t>(FStream.size());
  } else {
    // A failed load (500) carries this status text too.
    response->SetMimeType("text/plain");
    response->SetStatusText("Not Found");
    responseLength = 0;
  }
}

bool TAppSchemeHandler::Read(void* dataOut, int bytesToRead, int& bytesRead, CefRefPtr<CefResourceReadCallback>) {
  bytesRead = 0;
  if (!FFound || bytesToRead <= 0) return false;
  bytesRead = static_cast<int>(FStream.ReadInto(dataOut, static_cast<std::size_t>(bytesToRead)));
  return bytesRead > 0;
}
