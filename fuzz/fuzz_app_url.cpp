// An "app" URL as the browser asks for it, served from a fixed root beside a secret file: whatever
// the URL, the answer is 200 with a file from inside the root, or 404/500 with nothing.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tests/support/cef_fakes.h"
#include "webhost/scheme/MvCefAppSchemeHandler.h"
#include "webhost/scheme/app_url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string root = [] {
    std::string base = fuzzing::ScratchDir() + "/site";
    std::filesystem::create_directories(base + "/web/sub");
    fuzzing::WriteFile(base + "/secret.txt", "SECRET");
    fuzzing::WriteFile(base + "/web/index.html", "<p>index</p>");
    fuzzing::WriteFile(base + "/web/sub/app.js", "app");
    SetAppSchemeRootPath(base + "/web/");
    return base + "/web/";
  }();
  const std::string url(reinterpret_cast<const char*>(data), size);
  const std::string mapped = mvcef::MapAppUrl(url, root);
  if (!mapped.empty() && (mapped.compare(0, root.size(), root) != 0 || mapped.find("..") != std::string::npos)) {
    std::abort();
  }

  CefRefPtr<CefRequest> request = new testing_support::FakeRequest(url);
  CefRefPtr<CefResourceHandler> handler = TAppSchemeHandler::Create(nullptr, nullptr, "app", request);
  bool handle = false;
  handler->Open(request, handle, nullptr);
  CefRefPtr<testing_support::FakeResponse> response = new testing_support::FakeResponse;
  int64_t length = -1;
  CefString redirect;
  handler->GetResponseHeaders(response.get(), length, redirect);
  std::string body;
  char buf[7];
  int n = 0;
  while (handler->Read(buf, sizeof buf, n, nullptr)) body.append(buf, static_cast<std::size_t>(n));
  if (body.find("SECRET") != std::string::npos) std::abort();
  if (static_cast<int64_t>(body.size()) != length) std::abort();
  if (response->status != 200 && response->status != 404 && response->status != 500) std::abort();
  return 0;
}
