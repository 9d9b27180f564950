// The web host across the browser and the engine's web process: round trips per second (a browser
// message, the page reacts by raising a native event, the host receives it), one at a time and
// pipelined, and one 50 MB binary scene end to end (sent as a browser message, made an array
// buffer in the page, answered) against a memcpy of 50 MB into fresh memory; then the peak memory
// of both processes for a 100 MB scene. Run with the build's bin/ folder as argument (see web.sh,
// which sets these against the bare engine, bare_webkit, in the same run).
#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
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
    if (++received >= awaited) CefQuitMessageLoop();
    return true;
  }
  void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int) override { CefQuitMessageLoop(); }
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser>, cef_termination_status_t, int, const CefString& why) override {
    std::fprintf(stderr, "render process ended: %s\n", why.c_str());
    _exit(1);
  }
  // Waits for `count` more messages.
  void Await(int count) {
    awaited = received + count;
    CefRunMessageLoop();
  }
  std::string last;
  int received = 0, awaited = 0;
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

// A memcpy of `bytes` into fresh memory (its page faults included), in seconds.
double FreshMemcpySeconds(const std::string& bytes) {
  auto start = Clock::now();
  char* fresh = static_cast<char*>(std::malloc(bytes.size()));
  std::memcpy(fresh, bytes.data(), bytes.size());
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  volatile char keep = fresh[bytes.size() / 2];
  (void)keep;
  std::free(fresh);
  return seconds;
}

// A process's resident memory now, and at its peak, in KB.
long MemoryKb(pid_t pid, const char* field) {
  FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  char line[256];
  long kb = 0;
  while (f && std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, std::strlen(field)) == 0) kb = std::atol(line + std::strlen(field));
  if (f) std::fclose(f);
  return kb;
}

// The engine's web process among this process's descendants (the newest one).
pid_t WebProcess() {
  pid_t found = -1;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    FILE* f = std::fopen((entry.path() / "comm").c_str(), "r");
    char comm[64] = {};
    if (f && std::fgets(comm, sizeof comm, f) && std::strncmp(comm, "WebKitWebProces", 15) == 0)
      found = std::max(found, static_cast<pid_t>(std::atoi(name.c_str())));
    if (f) std::fclose(f);
  }
  return found;
}

}  // namespace

// The 3D viewer's page event object and the two page functions the exchanges call.
const char* const kBenchPage =
    "<html><body><script>\n"
    "var ThreeJsViewerDlgEvents = { OnSceneImageReady: null };\n"
    "var scene = null;\n"
    "function loadSceneFromBinaryData(buffer, extension, reset) { scene = buffer; }\n"
    "function requestSceneImage() {\n"
    "  ThreeJsViewerDlgEvents.OnSceneImageReady(scene ? `scene ${scene.byteLength} bytes` : 'no scene');\n"
    "}\n"
    "</script></body></html>\n";

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: web_bench BIN_DIR [ROUND_TRIPS]\n");
    return 1;
  }
  const std::string bin = argv[1];
  const int trips = argc > 2 ? std::atoi(argv[2]) : 5000;
  // A page of its own, which answers at once: what is measured is the way there and back, not
  // what a page does with a scene.
  char folder[] = "/tmp/web-bench-XXXXXX";
  if (!mkdtemp(folder)) {
    std::perror("web_bench: a folder for the page");
    return 1;
  }
  const std::string pages = folder;
  if (FILE* page = std::fopen((pages + "/bench.html").c_str(), "w")) {
    std::fputs(kBenchPage, page);
    std::fclose(page);
  }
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
        CefBrowserHost::CreateBrowserSync(CefWindowInfo(), client, "app://ui/bench.html", CefBrowserSettings());
    CefRunMessageLoop();  // until loaded
    Send(browser, "TCefV8HandlerThreeJsFrame.InitEventListenersThreeJsFrm");

    auto start = Clock::now();
    for (int i = 0; i < trips; ++i) {
      Send(browser, "TCefV8HandlerThreeJsFrame.requestSceneImage");
      client->Await(1);
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("round trips: %d in %.3f s = %.0f per second\n", trips, seconds, trips / seconds);
    const int pipelined = 20000;
    start = Clock::now();
    for (int i = 0; i < pipelined; ++i) Send(browser, "TCefV8HandlerThreeJsFrame.requestSceneImage");
    client->Await(pipelined);
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("pipelined: %d messages in %.3f s = %.0f per second\n", pipelined, seconds, pipelined / seconds);

    std::string bytes(50u << 20, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + 7);
    double best = 1e9, plain = 1e9;
    for (int run = 0; run < 3; ++run) {
      start = Clock::now();
      Send(browser, "TCefV8HandlerThreeJsFrame.loadSceneFromBinaryData",
           CefBinaryValue::Create(bytes.data(), bytes.size()));
      Send(browser, "TCefV8HandlerThreeJsFrame.requestSceneImage");
      client->Await(1);
      best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
      if (client->last.find(" 52428800 bytes") == std::string::npos) {
        std::fprintf(stderr, "the page did not get the scene: %s\n", client->last.c_str());
        result = 1;
      }
      plain = std::min(plain, FreshMemcpySeconds(bytes));
    }
    std::printf("50 MB scene end to end: %.1f ms; memcpy into fresh memory: %.1f ms; ratio %.1f\n", best * 1000,
                plain * 1000, best / plain);

    // A 100 MB scene: how far each process's peak rises above what it held before.
    bytes.clear();
    bytes.shrink_to_fit();
    const pid_t page = WebProcess();
    for (pid_t p : {getpid(), page}) {  // the peaks start again from here ("5": reset the peak)
      if (FILE* f = std::fopen(("/proc/" + std::to_string(p) + "/clear_refs").c_str(), "w")) {
        std::fputs("5", f);
        std::fclose(f);
      }
    }
    const long hostBefore = MemoryKb(getpid(), "VmRSS:"), pageBefore = MemoryKb(page, "VmRSS:");
    {
      std::string scene(100u << 20, '\x5a');
      CefRefPtr<CefBinaryValue> value = CefBinaryValue::Create(scene.data(), scene.size());
      scene.clear();
      scene.shrink_to_fit();
      Send(browser, "TCefV8HandlerThreeJsFrame.loadSceneFromBinaryData", value);
    }
    Send(browser, "TCefV8HandlerThreeJsFrame.requestSceneImage");
    client->Await(1);
    const double mb = 100.0 * 1024;
    std::printf("100 MB scene, peak above the start: host %.1fx the data, web process %.1fx\n",
                (MemoryKb(getpid(), "VmHWM:") - hostBefore) / mb, (MemoryKb(page, "VmHWM:") - pageBefore) / mb);
    browser->GetHost()->CloseBrowser(true);
  }
  delete GlobalCEFApp;
  GlobalCEFApp = nullptr;
  std::filesystem::remove_all(pages);
  return result;
}
