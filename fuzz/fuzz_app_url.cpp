// An "app" URL as the browser asks for it, served from a fixed root beside a secret file, the same
// bytes as its Range header: whatever they are, the answer is 200 or 206 with bytes of a file from
// inside the root, or 404/416/500 with nothing.
#include <algorithm>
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
  if (!mapped.empty() && mapped.compare(0, root.size(), root) != 0) std::abort();
  // No name in it climbs: ".." or, as Windows reads names, dots and blanks alone with two dots.
  for (size_t start = root.size(); !mapped.empty() && start <= mapped.size();) {
    const size_t end = std::min(mapped.find('\\', start), mapped.size());
    const std::string name = mapped.substr(start, end - start);
    if (name.find_first_not_of(". ") == std::string::npos && std::count(name.begin(), name.end(), '.') >= 2)
      std::abort();
    start = end + 1;
  }

  CefRefPtr<CefRequest> request = new testing_support::FakeRequest(url);
  request->SetHeaderByName("Range", url, true);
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
  const int status = response->status;
  if (status != 200 && status != 206 && status != 404 && status != 416 && status != 500) std::abort();
  if ((status == 404 || status == 416 || status == 500) && !body.empty()) std::abort();
  return 0;
}
