// The web host across its two processes: round trips per second (a browser message, the page
// reacts by raising a native event, the host receives it) and one 50 MB binary scene end to end
// (sent as a browser message, made an array buffer in the page, answered), against copying 50 MB
// through a plain socket pair. Run with the build's bin/ folder as argument (see web.sh).
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/cef/cef_client.h"
#include "platform/cefcomponent/cef_application.h"
#include "webhost/scheme/MvCefAppSchemeHandler.h"

namespace {

using Clock = std::chrono::steady_clock;

class BenchClient : public CefClient, public CefLoadHandler, public CefRequestHandler {
 public:
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefProcessId,
                                CefRefPtr<CefProcessMessage> message) override {
    last = message->GetArgumentList()->GetString(0);
    CefQuitMessageLoop();
    return true;
  }
  void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int) override { CefQuitMessageLoop(); }
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser>, cef_termination_status_t, int, const CefString& why) override {
    std::fprintf(stderr, "render process ended: %s\n", why.c_str());
    _exit(1);
  }
  std::string last;
  IMPLEMENT_REFCOUNTING(BenchClient);
};

void Send(CefRefPtr<CefBrowser> browser, const char* name, CefRefPtr<CefBinaryValue> scene = nullptr) {
  CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create(name);
  if (scene) {
    m->GetArgumentList()->SetBinary(0, scene);
    m->GetArgumentList()->SetString(1, "bin");
    m->GetArgumentList()->SetBool(2, false);
  }
  browser->GetMainFrame()->SendProcessMessage(PID_RENDERER, m);
}

double PlainSocketPairSeconds(const std::string& bytes) {
  int pair[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
  auto start = Clock::now();
  std::thread reader([&] {
    std::string in(bytes.size(), '\0');
    size_t got = 0;
    while (got < in.size()) got += static_cast<size_t>(read(pair[1], in.data() + got, in.size() - got));
  });
  size_t sent = 0;
  while (sent < bytes.size()) sent += static_cast<size_t>(write(pair[0], bytes.data() + sent, bytes.size() - sent));
  reader.join();
  close(pair[0]);
  close(pair[1]);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: web_bench BIN_DIR PAGES_DIR [ROUND_TRIPS]\n");
    return 1;
  }
  const std::string bin = argv[1], pages = argv[2];
  const int trips = argc > 3 ? std::atoi(argv[3]) : 5000;
  GlobalCEFApp = new TCefApplication;
  GlobalCEFApp->SetBrowserSubprocessPath(bin + "/MorviaWebHost");
  GlobalCEFApp->SetFrameworkDirPath(bin + "/cefLib");
  GlobalCEFApp->SetResourcesDirPath(bin + "/cefLib");
  GlobalCEFApp->OnContextInitialized = [] { RegisterAppSchemeHandlerFactory(); };
  if (!GlobalCEFApp->StartMainProcess()) {
    std::fprintf(stderr, "cannot start the framework from %s/cefLib\n", bin.c_str());
    return 1;
  }
  SetAppSchemeRootPath(pages + "/");
  int result = 0;
  {
    CefRefPtr<BenchClient> client = new BenchClient();
    CefRefPtr<CefBrowser> browser =
        CefBrowserHost::CreateBrowserSync(CefWindowInfo(), client, "app://ui/viewer/index.html", CefBrowserSettings());
    CefRunMessageLoop();  // until loaded
    Send(browser, "TCefV8HandlerThreeJsFrame.InitEventListenersThreeJsFrm");

    auto start = Clock::now();
    for (int i = 0; i < trips; ++i) {
      Send(browser, "TCefV8HandlerThreeJsFrame.requestSceneImage");
      CefRunMessageLoop();
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("round trips: %d in %.3f s = %.0f per second\n", trips, seconds, trips / seconds);

    std::string bytes(50u << 20, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + 7);
    double best = 1e9, plain = 1e9;
    for (int run = 0; run < 3; ++run) {
      start = Clock::now();
      Send(browser, "TCefV8HandlerThreeJsFrame.loadSceneFromBinaryData",
           CefBinaryValue::Create(bytes.data(), bytes.size()));
      Send(browser, "TCefV8HandlerThreeJsFrame.requestSceneImage");
      CefRunMessageLoop();
      best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
      if (client->last.find(" 52428800 bytes") == std::string::npos) {
        std::fprintf(stderr, "the page did not get the scene: %s\n", client->last.c_str());
        result = 1;
      }
      plain = std::min(plain, PlainSocketPairSeconds(bytes));
    }
    std::printf("50 MB scene end to end: %.1f ms; plain socket pair: %.1f ms; ratio %.1f\n", best * 1000,
                plain * 1000, best / plain);
    browser->GetHost()->CloseBrowser(true);
  }
  delete GlobalCEFApp;
  GlobalCEFApp = nullptr;
  return result;
}
