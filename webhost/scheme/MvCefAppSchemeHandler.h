#pragma once
// The "app" scheme: its registration (every process), and serving "app" URLs from one folder on the
// local disk, the app root, in the browser process. A request is answered at once; its body is read
// from the open file as the engine asks for it, never held whole. Ranges of bytes (206, 416) and
// validators (ETag, Last-Modified, 304) are HTTP's.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/cef/cef_scheme.h"
#include "platform/cefcomponent/handler_bases.h"
#include "webhost/scheme/app_file.h"

// The app root: the folder "app" URLs are served from, ending with a path separator (root and
// relative path are joined by plain concatenation). Empty at start; while it is empty every
// request is answered 404. The host sets it before the first request.
std::string AppSchemeRootPath();
void SetAppSchemeRootPath(const std::string& root);

// Files beyond the app root that pages may read, one by one, as the host grants them (the scene it
// sends with loadSceneFromDisk, say): a granted file is served at app://disk/ followed by its
// absolute path, "/" for every separator (/home/u/a.obj: app://disk/home/u/a.obj; C:\m\a.obj:
// app://disk/C:/m/a.obj), percent-encoded as any app URL. Only the very path granted is served
// there; anything else under app://disk/ is 404. A grant lasts until it is revoked or the process
// ends. An empty or relative path grants nothing.
void GrantAppSchemeFile(const std::string& path);
void RevokeAppSchemeFile(const std::string& path);

// OnRegCustomSchemes (every process): "app" as a standard, secure, CORS-enabled and fetch-enabled
// scheme.
void RegisterAppScheme(CefRawPtr<CefSchemeRegistrar> registrar);
// OnContextInitialized: registers the "app" scheme handler factory for every host name.
void RegisterAppSchemeHandlerFactory();

// The MIME type served for a file extension (its "." included), without regard to ASCII letter
// case; "application/octet-stream" for any other extension or none.
std::string MimeTypeFromExtension(const std::string& extension);

// The handler of one "app" request. Objects share nothing and may run on any thread; the framework
// calls Open, GetResponseHeaders and Read of one object one after the other.
class TAppSchemeHandler : public TCefResourceHandlerOwn {
 public:
  // The virtual constructor through which the factory creates a handler.
  static CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                              const CefString& schemeName, CefRefPtr<CefRequest> request);
  TAppSchemeHandler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& schemeName,
                    CefRefPtr<CefRequest> request);

  // Maps the URL to a file and opens it: 200 with the file, 206 with the range of it asked for, 304
  // when the version the request names is the file's, 416 for a range beyond its end, 404 (nothing
  // there, or a path that may not be served) or 500 (a file that cannot be read). Always handled,
  // at once.
  bool Open(CefRefPtr<CefRequest> request, bool& handleRequest, CefRefPtr<CefCallback> callback) override;
  void GetResponseHeaders(CefRefPtr<CefResponse> response, int64_t& responseLength, CefString& redirectUrl) override;
  // The body in pieces of at most `bytesToRead`; false (with 0 bytes) once it is all sent, false
  // with a negative count when the file cannot be read or changed while it was read.
  bool Read(void* dataOut, int bytesToRead, int& bytesRead, CefRefPtr<CefResourceReadCallback> callback) override;
  void Cancel() override { FFile.Close(); }

 private:
  // The file an "app" URL names under the app root; empty for a path that may not be served.
  std::string MapUrlToFilePath(const std::string& url);
  // The answer for the open file, as the request's Range and conditions ask.
  void Answer(CefRefPtr<CefRequest> request, const std::string& path);

  mvcef::ServedFile FFile;
  std::string FMimeType;
  std::string FOrigin;  // the request's origin when it is an app:// one, which is let read the answer
  std::int32_t FStatus = 404;
  std::string FStatusText = "Not Found";
  std::vector<std::pair<std::string, std::string>> FHeaders;  // besides the ones every answer has
  bool FFromFile = false;                                     // the file's own type and validators go with the answer
  std::uint64_t FPosition = 0, FEnd = 0;                      // the body: the file's bytes from FPosition up to FEnd
};
