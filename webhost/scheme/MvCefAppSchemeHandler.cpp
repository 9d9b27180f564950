#include "webhost/scheme/MvCefAppSchemeHandler.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "platform/cef/cef_scheme.h"
#include "webhost/scheme/app_http.h"
#include "webhost/scheme/app_url.h"

namespace {

// Guards both variables below. A std::mutex cannot be locked twice by one thread, so code holding
// it must not call AppSchemeRootPath or Granted.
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

// Returns a copy, since a reference would be read after the lock is gone.
std::string AppSchemeRootPath() {
  std::lock_guard lock(rootMutex);
  return appSchemeRoot;
}

void SetAppSchemeRootPath(const std::string& root) {
  std::lock_guard lock(rootMutex);
  appSchemeRoot = root;
}

// Stores the path in the form GrantablePath gives it, because Granted compares whole strings.
// Granting a file twice keeps one entry, so a single revoke ends it.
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

// The lock covers the lookup alone. A revoke stops later requests, but a handler that already has
// the file open goes on reading it.
bool Granted(const std::string& path) {
  std::lock_guard lock(rootMutex);
  return !path.empty() && grantedFiles.count(path) > 0;
}

}  // namespace

void RegisterAppScheme(CefRawPtr<CefSchemeRegistrar> registrar) {
  registrar->AddCustomScheme("app", CEF_SCHEME_OPTION_STANDARD | CEF_SCHEME_OPTION_SECURE |
                                        CEF_SCHEME_OPTION_CORS_ENABLED | CEF_SCHEME_OPTION_FETCH_ENABLED);
}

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

// Returns true with handleRequest set in each case, so a failure also becomes an ordinary
// response. The early returns rely on the 404 state set up here.
bool TAppSchemeHandler::Open(CefRefPtr<CefRequest> request, bool& handleRequest, CefRefPtr<CefCallback>) {
  handleRequest = true;
  FFile.Close();
  FStatus = 404;
  FStatusText = "Not Found";
  FMimeType.clear();
  FHeaders.clear();
  FFromFile = false;
  FPosition = FEnd = 0;
  // Taken before the file is looked for, so that a 404 or 500 carries the same cross-origin
  // headers as a success.
  FOrigin = request ? mvcef::AppOrigin(request->GetHeaderByName("Origin").ToString()) : std::string();
  if (!request) return true;
  // A file the host granted, or one under the app root.
  const std::string url = request->GetURL().ToString();
  std::string path = mvcef::GrantedFileOfUrl(url);
  if (path.empty() || !Granted(path)) {
    if (mvcef::IsGrantedFileUrl(url) || AppSchemeRootPath().empty()) return true;
    path = MapUrlToFilePath(url);
  }
  switch (FFile.Open(path)) {
    case mvcef::ServedFile::kNotFound: return true;
    case mvcef::ServedFile::kFailed: FStatus = 500; return true;  // its status text stays "Not Found"
    case mvcef::ServedFile::kOpened: Answer(request, path); return true;
  }
  return true;
}

void TAppSchemeHandler::Answer(CefRefPtr<CefRequest> request, const std::string& path) {
  const std::uint64_t size = FFile.Size();
  const std::int64_t modifiedNs = FFile.ModifiedNs();
  // Rounds down to whole seconds, also before 1970: -1 ns gives -1, where plain division would
  // give 0.
  const std::int64_t modified = modifiedNs >= 0 ? modifiedNs / 1000000000 : (modifiedNs - 999999999) / 1000000000;
  const std::string tag = mvcef::EntityTag(size, modifiedNs), lastModified = mvcef::HttpDate(modified);
  FFromFile = true;
  FMimeType = MimeTypeFromExtension(mvcef::PathExtension(path));
  FHeaders = {{"ETag", tag}, {"Last-Modified", lastModified}};
  // The version the engine holds is this one: nothing to send again. A tag list, when given, decides
  // alone.
  const std::string ifNoneMatch = request->GetHeaderByName("If-None-Match").ToString();
  const auto ifModifiedSince = mvcef::ParseHttpDate(request->GetHeaderByName("If-Modified-Since").ToString());
  if (!ifNoneMatch.empty() ? mvcef::TagListMatches(ifNoneMatch, tag)
                           : ifModifiedSince && *ifModifiedSince >= modified) {
    // FFromFile and FHeaders stay set, so the validators go out with the 304. The span is still
    // empty from Open, so no body follows.
    FStatus = 304;
    FStatusText = "Not Modified";
    FFile.Close();
    return;
  }
  // A range of another version than this one is no range of this one: the whole file goes.
  const std::string ifRange = request->GetHeaderByName("If-Range").ToString();
  const bool sameVersion = ifRange.empty() || mvcef::TagListMatches(ifRange, tag) || ifRange == lastModified;
  const mvcef::ByteRange range =
      sameVersion ? mvcef::ParseRange(request->GetHeaderByName("Range").ToString(), size) : mvcef::ByteRange();
  switch (range.kind) {
    case mvcef::ByteRange::kWhole:
      FStatus = 200;
      FStatusText = "OK";
      FEnd = size;
      break;
    case mvcef::ByteRange::kPart:
      FStatus = 206;
      FStatusText = "Partial Content";
      // The range's last byte is included, FEnd is not: "bytes=2-4" gives FPosition 2 and FEnd 5,
      // three bytes.
      FPosition = range.first;
      FEnd = range.last + 1;
      FHeaders.emplace_back("Content-Range", "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) +
                                                 "/" + std::to_string(size));
      break;
    case mvcef::ByteRange::kUnsatisfiable:
      FStatus = 416;
      FStatusText = "Range Not Satisfiable";
      // Drops the file's type and validators, as this answer describes an error and not the file.
      FFromFile = false;
      FHeaders = {{"Content-Range", "bytes */" + std::to_string(size)}};
      FFile.Close();
      break;
  }
}

void TAppSchemeHandler::GetResponseHeaders(CefRefPtr<CefResponse> response, int64_t& responseLength,
                                           CefString& redirectUrl) {
  redirectUrl = CefString();
  response->SetStatus(FStatus);
  response->SetStatusText(FStatusText);
  // The application's files are for its own pages: another app:// origin may read them across
  // hosts, and no other origin may (a page from the web in a frame, data:, a sandboxed frame).
  if (!FOrigin.empty()) {
    response->SetHeaderByName("Access-Control-Allow-Origin", FOrigin, true);
    response->SetHeaderByName("Vary", "Origin", true);
  }
  responseLength = static_cast<int64_t>(FEnd - FPosition);
  response->SetHeaderByName("Content-Length", std::to_string(responseLength), true);
  response->SetHeaderByName("Accept-Ranges", "bytes", true);
  for (const auto& [name, value] : FHeaders) response->SetHeaderByName(name, value, true);
  if (FFromFile) {
    response->SetMimeType(FMimeType);
    response->SetHeaderByName("Cache-Control", "no-cache", true);
  } else {
    response->SetMimeType("text/plain");
  }
}

bool TAppSchemeHandler::Read(void* dataOut, int bytesToRead, int& bytesRead, CefRefPtr<CefResourceReadCallback>) {
  bytesRead = 0;
  if (FPosition >= FEnd || bytesToRead <= 0) return false;
  // The minimum is taken in 64 bits because the rest of the file may exceed an int; the result
  // fits one, being at most bytesToRead.
  const auto wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(bytesToRead), FEnd - FPosition));
  const long long got = FFile.ReadAt(FPosition, dataOut, wanted);
  // Zero is a failure as well: bytes up to FEnd were announced, so the file must still have some
  // here.
  if (got <= 0) {
    // Cannot be read any more, or no longer the file whose size and validators were sent: the
    // body ends in an error, never with bytes of another version.
    bytesRead = -2;  // the framework's "failed"
    FFile.Close();
    // Empties the span, so that a further Read ends with 0 bytes and does not touch the closed
    // file.
    FPosition = FEnd;
    return false;
  }
  FPosition += static_cast<std::uint64_t>(got);
  bytesRead = static_cast<int>(got);
  return true;
}
