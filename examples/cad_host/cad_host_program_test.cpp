// The web host end to end: cad_host as the browser process, MorviaWebHost as its render process,
// the sample pages served through the "app" scheme, the bridges carrying both ways.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"
#include "tests/support/web_host_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramResult;
using testing_support::TempDir;

using testing_support::ExpectInOrder;
using testing_support::Has;
using testing_support::ReadPng;
using testing_support::RunHost;

const std::string kSamples = testing_support::SamplePages();

TEST(CadHost, EveryViewerEventArrivesWithItsEntryKinds) {
  TempDir dir;
  ProgramResult r = RunHost(
      dir, {"--pages=" + kSamples, "viewer/index.html", "send TCefV8HandlerThreeJsFrame.InitEventListenersThreeJsFrm",
            "js const e = ThreeJsViewerDlgEvents; e.OnEntitySelected('u', 2147483648, false); "
            "e.OnEntityTransformed('u', -3, '[1]'); e.OnViewSavedAsDataUrl('data:,x', true); "
            "e.OnSceneImageReady('data:,y'); e.OnToggleDevTools(); e.OnRefreshSceneClick(); "
            "e.OnSaveSceneClick('{}'); e.OnOptionsChanged(null)",
            "wait 8"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string p = "event ICefNativeEventsThreeJsFrame.";
  EXPECT_TRUE(Has(r.out, p + "OnEntitySelected(string \"u\", double 2147483648, bool false)\n" + p +
                             "OnEntityTransformed(string \"u\", int -3, string \"[1]\")\n" + p +
                             "OnViewSavedAsDataUrl(string \"data:,x\", bool true)\n" + p +
                             "OnSceneImageReady(string \"data:,y\")\n" + p + "OnToggleDevTools()\n" + p +
                             "OnRefreshSceneClick()\n" + p + "OnSaveSceneClick(string \"{}\")\n" + p +
                             "OnOptionsChanged(null)\n"))
      << r.out;
}

TEST(CadHost, BrowserMessagesNoBridgeKnowsAreReportedByTheRenderer) {
  struct Case {
    const char* name;
    const char* report;  // null: nothing is shown
  };
  for (const Case& c :
       {Case{"Foo.Bar", "Unhandled Message : Foo.Bar\n"}, Case{"DoFilePreview", "Unhandled Message : DoFilePreview\n"},
        Case{"TCefV8HandlerWelcomeDialog.NoSuchFunction", nullptr}}) {
    TempDir dir;
    ProgramResult r = RunHost(dir, {"--pages=" + kSamples, "welcome/index.html", std::string("send ") + c.name});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, c.report ? c.report : "") << c.name;
  }
}

TEST(CadHost, PagesAndScriptsAreServedThroughTheSchemeHandler) {
  TempDir dir;
  fs::create_directories(dir / "pages" / "js");
  const std::string page =
      "<html><script src=\"js/ok.js\"></script><script src='js/missing.js'></script>"
      "<script src=\"js/picture.png\"></script>\n<script>console.log('inline', 1 + 1)</script>";
  testing_support::WriteText(dir / "pages" / "page.htm", page);
  testing_support::WriteText(dir / "pages" / "js" / "ok.js", "console.log('ok.js ran')");
  testing_support::WriteText(dir / "pages" / "js" / "picture.png", "console.log('never runs')");
  ProgramResult r = RunHost(dir, {"--pages=" + (dir / "pages").string(), "page.htm"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The engine fetches the scripts at once; they still run in document order, and the load ends
  // after them.
  std::vector<std::string> expected = {
      "resource app://ui/page.htm: 200 text/html, " + std::to_string(page.size()) + " bytes",
      "resource app://ui/js/ok.js: 200 text/javascript, 24 bytes",
      "console log: ok.js ran",
      "resource app://ui/js/missing.js: 404 text/plain, 0 bytes",
      "console error: Failed to load resource: the server responded with a status of 404 (Not Found) "
      "(app://ui/js/missing.js)",
      "resource app://ui/js/picture.png: 200 image/png, 25 bytes",
      "console error: Refused to execute app://ui/js/picture.png as script because image/png is not a script MIME "
      "type.",
      "console log: inline 2",
      "loaded app://ui/page.htm (200)"};
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), expected.back());
  auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
  EXPECT_LT(at("console log: ok.js ran"), at("console log: inline 2"));
  std::sort(lines.begin(), lines.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected) << r.out;
}

// The load ends with the document's load event: deferred and module scripts (a chain of imports the
// engine fetches only as it reads them) have run when the host hears of it and sends.
TEST(CadHost, TheLoadEndsOnceTheDeferredAndModuleScriptsHaveRun) {
  TempDir dir;
  fs::create_directories(dir / "pages");
  testing_support::WriteText(dir / "pages" / "page.html",
                             "<!DOCTYPE html><script type=module src=m0.js></script><script defer src=d.js></script>");
  for (int i = 0; i < 6; ++i) {
    const std::string next = i < 5 ? "import './m" + std::to_string(i + 1) + ".js'; " : "";
    testing_support::WriteText(dir / "pages" / ("m" + std::to_string(i) + ".js"),
                               next + "window.modules = (window.modules || 0) + 1;");
  }
  testing_support::WriteText(dir / "pages" / "d.js", "function fromDeferred() {}");
  // A page that stops its load event before anyone else hears it loads all the same.
  testing_support::WriteText(dir / "pages" / "stops.html",
                             "<script>addEventListener('load', (e) => e.stopImmediatePropagation(), true)</script>"
                             "<script type=module src=m0.js></script><script defer src=d.js></script>");
  ProgramResult stops = RunHost(dir, {"--pages=" + (dir / "pages").string(), "stops.html",
                                      "js console.log('at the load end:', document.readyState, window.modules, typeof "
                                      "fromDeferred)"});
  EXPECT_EQ(stops.exitCode, 0) << stops.err;
  EXPECT_TRUE(Has(stops.out, "console log: at the load end: complete 6 function\n")) << stops.out;
  for (int run = 0; run < 3; ++run) {
    ProgramResult r =
        RunHost(dir, {"--pages=" + (dir / "pages").string(), "page.html",
                      "js console.log('at the load end:', document.readyState, window.modules, typeof fromDeferred)"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "console log: at the load end: complete 6 function\n")) << r.out;
  }
}

TEST(CadHost, TheRendererGetsTheBrowsersSettingsAsSwitches) {
  TempDir dir;
  ProgramResult r = RunHost(
      dir, {"--pages=" + kSamples, "--lang=fr-FR", "--user-data-dir=" + (dir / "data").string(), "welcome/index.html"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string cefLib = (testing_support::BinDir() / "cefLib").lexically_normal().string();
  const std::string data = (dir / "data").string();
  // The host's four lines, then the renderer's: it was started with the settings the host applied.
  EXPECT_EQ(testing_support::ReadText(dir / "debug.txt"),
            "Cef-Loader: Argument: resources-dir-path | Value: cefLib\\\n"
            "Cef-Loader: Argument: locales-dir-path | Value: cefLib\\locales\n"
            "Cef-Loader: Argument: lang | Value: fr-FR\n"
            "Cef-Loader: Argument: user-data-dir | Value: " +
                data +
                "\n"
                "Cef-Loader: Argument: resources-dir-path | Value: " +
                cefLib +
                "/\n"
                "Cef-Loader: Argument: locales-dir-path | Value: cefLib\\locales\n"
                "Cef-Loader: Argument: lang | Value: fr-FR\n"
                "Cef-Loader: Argument: user-data-dir | Value: " +
                data + "\n");
}

// The processes started by `pid` and by them, down to the last (the engine's web processes sit
// below a sandbox launcher), with their names.
std::vector<std::pair<pid_t, std::string>> Descendants(pid_t pid) {
  std::map<pid_t, std::vector<std::pair<pid_t, std::string>>> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::string stat;
    try {
      stat = testing_support::ReadText(entry.path() / "stat");
    } catch (...) {
      continue;
    }
    const size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 >= stat.size()) continue;
    const pid_t child = static_cast<pid_t>(std::atoi(stat.c_str()));
    const pid_t parent = static_cast<pid_t>(std::atoi(stat.c_str() + close + 4));
    children[parent].emplace_back(child, stat.substr(open + 1, close - open - 1));
  }
  std::vector<std::pair<pid_t, std::string>> found;
  std::vector<pid_t> todo = {pid};
  while (!todo.empty()) {
    pid_t next = todo.back();
    todo.pop_back();
    for (const auto& c : children[next]) {
      found.push_back(c);
      todo.push_back(c.first);
    }
  }
  return found;
}

// True once `pid` has ended (a zombie nobody reaps has ended too).
bool Ended(pid_t pid) {
  std::string stat;
  try {
    stat = testing_support::ReadText("/proc/" + std::to_string(pid) + "/stat");
  } catch (...) {
    return true;
  }
  const size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z' || stat[close + 2] == 'X';
}

bool IsRenderProcess(const std::string& name) {
  return name == "MorviaWebHost" || name.rfind("WebKitWebProces", 0) == 0;
}

// Starts cad_host with `args`, its output into the file `output` (or, given one, into the pipe end
// `outputFd`); its pid.
pid_t StartHost(const TempDir& dir, std::vector<std::string> args, const std::string& output, int outputFd = -1) {
  const std::string host = (testing_support::BinDir() / "cad_host").string();
  args.insert(args.begin(), host);
  std::vector<std::string> env = {"MORVIA_DEBUG_OUTPUT=" + (dir / "debug.txt").string(),
                                  "TMPDIR=" + dir.path().string()};
  for (char** e = environ; *e; ++e) {
    const std::string_view entry = *e;
    if (!entry.starts_with("MORVIA_DEBUG_OUTPUT=") && !entry.starts_with("TMPDIR=") &&
        !entry.starts_with("ASAN_OPTIONS="))
      env.emplace_back(entry);
  }
  auto pointers = [](std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& text : strings) out.push_back(text.data());
    out.push_back(nullptr);
    return out;
  };
  std::vector<char*> argv = pointers(args), envp = pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outputFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  if (posix_spawn(&pid, host.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// How often `text` stands in `output`, a running host's, once it stands there `n` times (the host's
// word that it got so far) or a minute has passed.
size_t AwaitOutput(const std::string& output, const std::string& text, size_t n = 1) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    const std::string out = testing_support::ReadText(output);
    size_t count = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++count;
    if (count >= n || std::chrono::steady_clock::now() > until) return count;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

template <class Done>
bool WaitFor(Done done, int tenths = 300) {
  for (int i = 0; i < tenths && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return done();
}

// A page that loads, then spins in an endless script.
void WriteSpinningPage(const TempDir& dir) {
  fs::create_directories(dir / "pages");
  testing_support::WriteText(dir / "pages" / "p.html",
                             "<script>console.log('spinning'); setTimeout(() => { for (;;) {} }, 200);</script>");
}

// The host closes its browser and leaves none of the processes it started behind, also when the
// page spins in an endless script (then the wait for the page times out).
TEST(CadHost, TheRendererEndsWhenTheHostCloses) {
  struct Case {
    const char* script;  // of the page
    const char* timeout;
    int exitCode;
  };
  for (const Case& c : {Case{"console.log('idle')", "--timeout=20000", 0}, Case{"for (;;) {}", "--timeout=1500", 4}}) {
    TempDir dir;
    fs::create_directories(dir / "pages");
    testing_support::WriteText(dir / "pages" / "p.html", std::string("<script>") + c.script + "</script>");
    const std::string output = (dir / "out.txt").string();
    pid_t pid = StartHost(dir, {"--pages=" + (dir / "pages").string(), c.timeout, "p.html", "sleep 300"}, output);
    ASSERT_GT(pid, 0);
    std::vector<std::pair<pid_t, std::string>> seen;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
      for (const auto& p : Descendants(pid))
        if (std::find(seen.begin(), seen.end(), p) == seen.end()) seen.push_back(p);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitCode) << testing_support::ReadText(output);
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const auto& p) { return IsRenderProcess(p.second); }))
        << c.script;
    for (const auto& [child, name] : seen)
      EXPECT_TRUE(WaitFor([child = child] { return Ended(child); }, 50)) << name << " outlived its host";
  }
}

// Killed outright (no chance to close anything) while its page spins in an endless script, the
// host leaves none of the processes it started behind.
TEST(CadHost, NoRendererOutlivesAKilledHost) {
  TempDir dir;
  WriteSpinningPage(dir);
  const std::string output = (dir / "out.txt").string();
  pid_t pid = StartHost(dir, {"--pages=" + (dir / "pages").string(), "--timeout=60000", "p.html", "wait 1"}, output);
  ASSERT_GT(pid, 0);
  std::vector<std::pair<pid_t, std::string>> started;
  const bool spinning = WaitFor([&] {
    started = Descendants(pid);
    return testing_support::ReadText(output).find("spinning") != std::string::npos &&
           std::any_of(started.begin(), started.end(), [](const auto& p) { return IsRenderProcess(p.second); });
  });
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(spinning) << testing_support::ReadText(output);
  for (const auto& [child, name] : started)
    EXPECT_TRUE(WaitFor([child = child] { return Ended(child); }, 50)) << name << " outlived its host";
}

// The render process killed under a loaded page: the host reports it at once and ends with 3.
// (The engine may keep a spare web process started for the next page: every one goes.)
// With --recover a killed render process is recovered: the page is loaded again, gets again what
// the host had sent it, and the commands go on; the new process ends with the host as every one does
// (here a host killed outright).
TEST(CadHost, WithRecoverAKilledRenderProcessComesBack) {
  TempDir dir;
  fs::create_directories(dir / "pages");
  testing_support::WriteText(dir / "pages" / "p.html",
                             "<script>var welcomeDlgEvents = {OnBtnNewFileClick: null};"
                             "function FillRecentFilesList(list) { console.log('list', list);"
                             " welcomeDlgEvents.OnBtnNewFileClick();"
                             // Loaded again, the page then spins: only the lifeline can end its process.
                             " localStorage.loads = Number(localStorage.loads || 0) + 1;"
                             " if (localStorage.loads > 1) setTimeout(() => { for (;;) {} }, 50); }</script>");
  const std::string output = (dir / "out.txt").string();
  pid_t pid = StartHost(dir,
                        {"--pages=" + (dir / "pages").string(), "--recover", "--window", "--timeout=60000", "p.html",
                         "send TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg",
                         "send TCefV8HandlerWelcomeDialog.FillRecentFilesList a.mvd b:true", "wait 1", "wait 1"},
                        output);
  ASSERT_GT(pid, 0);
  const std::string event = "event ICefNativeEventsWelcomeDialog.OnBtnNewFileClick()\n";
  ASSERT_EQ(AwaitOutput(output, event), 1u) << testing_support::ReadText(output);
  auto renderers = [&] {
    std::vector<std::pair<pid_t, std::string>> found;
    for (const auto& p : Descendants(pid))
      if (IsRenderProcess(p.second)) found.push_back(p);
    return found;
  };
  const auto killed = renderers();
  ASSERT_FALSE(killed.empty());
  for (const auto& [child, name] : killed) kill(child, SIGKILL);
  ASSERT_EQ(AwaitOutput(output, "(the window stays open until it is closed)"), 1u) << testing_support::ReadText(output);
  const auto recovered = renderers();
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  const std::string out = testing_support::ReadText(output);
  ExpectInOrder(out, {"console log: list a.mvd\n", event, "recovered: the render process ended (", "); page reloaded\n",
                      "console log: list a.mvd\n", event});
  ASSERT_FALSE(recovered.empty());
  for (const auto& [child, name] : recovered) {
    EXPECT_TRUE(
        std::none_of(killed.begin(), killed.end(), [child = child](const auto& k) { return k.first == child; }));
    EXPECT_TRUE(WaitFor([child = child] { return Ended(child); }, 50)) << name << " outlived its host";
  }
}

TEST(CadHost, AKilledRenderProcessEndsTheHostWith3) {
  TempDir dir;
  WriteSpinningPage(dir);
  const std::string output = (dir / "out.txt").string();
  pid_t pid = StartHost(dir, {"--pages=" + (dir / "pages").string(), "--timeout=60000", "p.html", "wait 1"}, output);
  ASSERT_GT(pid, 0);
  std::vector<pid_t> renderers;
  WaitFor([&] {
    renderers.clear();
    for (const auto& [child, name] : Descendants(pid))
      if (IsRenderProcess(name)) renderers.push_back(child);
    return !renderers.empty() && testing_support::ReadText(output).find("spinning") != std::string::npos;
  });
  for (pid_t renderer : renderers) kill(renderer, SIGKILL);
  int status = 0;
  bool reaped = false;
  const bool ended = WaitFor([&] { return reaped || (reaped = waitpid(pid, &status, WNOHANG) == pid); }, 100);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_FALSE(renderers.empty()) << testing_support::ReadText(output);
  ASSERT_TRUE(ended) << "the host did not notice its render process had gone";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << testing_support::ReadText(output);
  EXPECT_TRUE(Has(testing_support::ReadText(output), "cad_host: the render process ended unexpectedly: "))
      << testing_support::ReadText(output);
}

// A page's fetch() of an app URL: the handler's status, type and whole body, streamed.
TEST(CadHost, APagesFetchOfAnAppUrlGetsTheBodyAndHeaders) {
  TempDir dir;
  fs::create_directories(dir / "pages" / "data");
  testing_support::WriteText(dir / "pages" / "data" / "big.txt", std::string(300000, 'x') + "end");
  testing_support::WriteText(
      dir / "pages" / "p.html",
      "<script>var welcomeDlgEvents = {OnBtnNewFileClick: null};"
      "const done = Promise.all([fetch('data/big.txt').then(r => r.text().then(t => console.log(r.status,"
      " r.headers.get('content-type'), t.length, t.slice(-3))), e => console.log('failed: ' + e)),"
      " fetch('data/none.txt').then(r => console.log('missing', r.status), e => console.log('failed: ' + e))]);"
      "</script>");
  // The page's event says both fetches are done.
  ProgramResult r = RunHost(dir, {"--pages=" + (dir / "pages").string(), "p.html",
                                  "send TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg",
                                  "js done.then(() => welcomeDlgEvents.OnBtnNewFileClick())", "wait 1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "console log: 200 text/plain 300003 end\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "resource app://ui/data/big.txt: 200 text/plain, 300003 bytes\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "console log: missing 404\n")) << r.out;
}

// Resident memory of a process, in KB; 0 when it is gone.
long ResidentKb(pid_t pid) {
  std::string status;
  try {
    status = testing_support::ReadText("/proc/" + std::to_string(pid) + "/status");
  } catch (...) {
    return 0;
  }
  size_t at = status.find("VmRSS:");
  return at == std::string::npos ? 0 : std::atol(status.c_str() + at + 6);
}

// Shared memory in use on the machine, in KB: messages in flight between processes live there.
long ShmemKb() {
  std::string info = testing_support::ReadText("/proc/meminfo");
  size_t at = info.find("\nShmem:");
  return at == std::string::npos ? 0 : std::atol(info.c_str() + at + 7);
}

// A page that raises 100 KB native events in an endless loop at a host that takes them slowly
// (its output is read at about 1 MB/s): the memory of the host and its render processes stays
// bounded (the page holds back what the host has not taken) and the host's timeout still ends the
// run.
TEST(CadHost, APageFloodingNativeEventsCannotExhaustTheHost) {
  TempDir dir;
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = StartHost(
      dir,
      {"--pages=" + kSamples, "--timeout=4000", "welcome/index.html",
       "send TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg",
       "js const big = 'x'.repeat(100000); for (;;) welcomeDlgEvents.OnListItemFileClick(big);", "wait 100000"},
      "", out[1]);
  close(out[1]);
  ASSERT_GT(pid, 0);
  std::atomic<size_t> read{0};
  std::string text;  // the start of what the host printed
  std::thread reader([fd = out[0], &read, &text] {
    std::vector<char> buffer(64 * 1024);
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) {
      read += static_cast<size_t>(n);
      if (text.size() < (16u << 20)) text.append(buffer.data(), static_cast<size_t>(n));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  int status = 0;
  long peakKb = 0;
  const long shmemBefore = ShmemKb();
  while (waitpid(pid, &status, WNOHANG) != pid) {
    long kb = ResidentKb(pid) + std::max(0L, ShmemKb() - shmemBefore);
    for (const auto& [child, name] : Descendants(pid)) kb += ResidentKb(child);
    peakKb = std::max(peakKb, kb);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  reader.join();
  close(out[0]);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 4) << status;
  EXPECT_LT(seconds, 30);
  EXPECT_LT(peakKb, 800 * 1024) << "KB at the peak";
  EXPECT_GT(read.load(), 10000u) << "no event arrived at all";
  // The host heard of the drops as they began, not only once it caught up.
  EXPECT_TRUE(Has(text, "console error: process messages to the browser are being dropped: a backlog of "))
      << text.substr(0, 2000);
}

// A page with real elements: a click through the display server at the centre of a button that
// lies below the fold (it is scrolled into view first) reaches it as the user's own, trusted, and
// raises the native event; a snapshot of the view is a PNG of the window's size showing the page.
// A page reads an app file of 256 MiB whole, and a range near its end: the host streams it from
// the disk (its memory stays within 64 MB of an idle run's), and the range comes as 206 with the
// bytes asked for.
TEST(CadHost, APageReadsALargeAppFileStreamedAndARangeOfIt) {
  TempDir dir;
  fs::create_directories(dir / "pages");
  const std::uint64_t size = std::uint64_t{256} << 20;
  {
    std::ofstream out(dir / "pages" / "big.bin", std::ios::binary);
    out.seekp(static_cast<std::streamoff>(size - 3));
    out << "end";
  }
  testing_support::WriteText(
      dir / "pages" / "p.html",
      "<script>var welcomeDlgEvents = {OnListItemFileClick: null};"
      "async function read(range) { const r = await fetch('big.bin', range ? {headers: {Range: range}} : {});"
      " const reader = r.body.getReader(); let n = 0, last = '';"
      " for (;;) { const {done, value} = await reader.read(); if (done) break; n += value.length;"
      "   last = String.fromCharCode(...value.slice(-3)); }"
      " console.log('read', r.status, r.headers.get('content-range'), n, last);"
      " welcomeDlgEvents.OnListItemFileClick(String(n)); }</script>");
  auto peakKb = [&](std::vector<std::string> commands) {
    std::vector<std::string> args = {"--pages=" + (dir / "pages").string(), "--timeout=120000", "p.html",
                                     "send TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg"};
    args.insert(args.end(), commands.begin(), commands.end());
    const std::string output = (dir / "out.txt").string();
    pid_t pid = StartHost(dir, args, output);
    int status = 0;
    long peak = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
      peak = std::max(peak, ResidentKb(pid));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testing_support::ReadText(output);
    return std::make_pair(peak, testing_support::ReadText(output));
  };
  const auto idle = peakKb({"js welcomeDlgEvents.OnListItemFileClick('idle')", "wait 1"});
  const auto reading = peakKb({"js read()", "wait 1", "js read('bytes=-5')", "wait 1"});
  ExpectInOrder(reading.second, {"console log: read 200 null 268435456 end\n",
                                 "console log: read 206 bytes 268435451-268435455/268435456 5 end\n"});
  EXPECT_LT(reading.first - idle.first, 64 * 1024) << "KB more than an idle run's " << idle.first;
}

// The loopback ports a process listens on.
std::vector<int> ListeningPorts(pid_t pid) {
  std::set<std::string> sockets;
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const std::string target = fs::read_symlink(fd.path(), ec).string();
    if (target.rfind("socket:[", 0) == 0) sockets.insert(target.substr(8, target.size() - 9));
  }
  std::vector<int> ports;
  std::istringstream table(testing_support::ReadText("/proc/" + std::to_string(pid) + "/net/tcp"));
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    if (state == "0A" && local.rfind("0100007F:", 0) == 0 && sockets.count(inode))
      ports.push_back(std::stoi(local.substr(9), nullptr, 16));
  }
  return ports;
}

// What a local HTTP request gets: its status line.
std::string HttpStatusLine(int port, const std::string& path, const std::string& host = "127.0.0.1") {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      char buffer[4096];
      for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(n));
    }
  }
  close(fd);
  return answer.substr(0, answer.find("\r\n"));
}

// No other local process reads the application's files through the media route: without the
// run's secret every path is 404, and idle connections cannot hold it.
TEST(CadHost, TheMediaRouteServesNoOneWithoutItsSecret) {
  TempDir dir;
  fs::create_directories(dir / "pages");
  testing_support::WriteText(dir / "pages" / "p.html", "<p>page</p>");
  const std::string output = (dir / "out.txt").string();
  pid_t pid = StartHost(dir, {"--pages=" + (dir / "pages").string(), "--window", "p.html"}, output);
  ASSERT_GT(pid, 0);
  AwaitOutput(output, "(the window stays open until it is closed)");
  const std::vector<int> ports = ListeningPorts(pid);
  ASSERT_FALSE(ports.empty()) << "the host listens on no loopback port";
  // Idle connections from any local process neither take the route's turns nor stay: each is closed
  // when its request's head has not come within a second.
  std::vector<int> idle;
  for (int port : ports)
    for (int k = 0; k < 40; ++k) {
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(port));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      idle.push_back(fd);
    }
  for (int port : ports)
    for (const char* path : {"/app/ui/p.html", "/00000000000000000000000000000000/app/ui/p.html", "/", "/../p.html"})
      EXPECT_EQ(HttpStatusLine(port, path), "HTTP/1.1 404 Not Found") << port << path;
  for (int fd : idle) {
    char byte;
    EXPECT_EQ(recv(fd, &byte, 1, 0), 0) << "an idle connection was kept";
    close(fd);
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

// A route URL that a script reads (an element's currentSrc) opens the one file it names and only
// under the route's own name: not another file, not through a rebinding name.
TEST(CadHost, ARouteUrlAScriptReadsOpensNothingElse) {
  TempDir dir;
  fs::create_directories(dir / "pages");
  const std::string wav = testing_support::SilentWav();
  testing_support::WriteText(dir / "pages" / "tone.wav", wav);
  testing_support::WriteText(dir / "pages" / "secret.wav", wav);
  testing_support::WriteText(dir / "pages" / "p.html",
                             "<body><script>const m = document.createElement('audio'); m.muted = true;"
                             " document.body.append(m); m.addEventListener('loadedmetadata', () =>"
                             " console.log('src', m.currentSrc)); m.src = 'tone.wav';</script></body>");
  const std::string output = (dir / "out.txt").string();
  pid_t pid = StartHost(dir, {"--pages=" + (dir / "pages").string(), "--window", "p.html"}, output);
  ASSERT_GT(pid, 0);
  AwaitOutput(output, "(the window stays open until it is closed)");
  AwaitOutput(output, "console log: src ");
  const std::string out = testing_support::ReadText(output);
  const size_t at = out.find("console log: src http://127.0.0.1:");
  ASSERT_NE(at, std::string::npos) << out;
  const std::string url = out.substr(at + 17, out.find('\n', at) - at - 17);
  const std::string host = url.substr(7, url.find('/', 7) - 7);
  const int port = std::stoi(host.substr(host.find(':') + 1));
  const std::string path = url.substr(url.find('/', 7));
  EXPECT_EQ(HttpStatusLine(port, path, host), "HTTP/1.1 200 OK") << path;
  const std::string other = path.substr(0, path.rfind('/') + 1) + "secret.wav";
  EXPECT_EQ(HttpStatusLine(port, other, host), "HTTP/1.1 404 Not Found") << other;
  EXPECT_EQ(HttpStatusLine(port, path, "evil.example:" + std::to_string(port)), "HTTP/1.1 421 Misdirected Request");
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

// Audio and video from app:// load, play and seek (the engine plays media only from the network:
// they reach it through the media route), and the app scheme's rules hold on that way too.
TEST(CadHost, AudioAndVideoFromAppUrlsPlayAndSeek) {
  TempDir dir;
  const fs::path pages = dir / "pages";
  fs::create_directories(pages / "media");
  {
    // 120 s of a 440 Hz tone, 8 kHz, 16 bits, mono.
    const std::uint32_t rate = 8000, samples = rate * 120, bytes = samples * 2;
    std::string wav = "RIFF";
    auto u32 = [&](std::uint32_t v) {
      for (int k = 0; k < 4; ++k) wav += static_cast<char>(v >> (8 * k));
    };
    auto u16 = [&](std::uint16_t v) {
      for (int k = 0; k < 2; ++k) wav += static_cast<char>(v >> (8 * k));
    };
    u32(36 + bytes);
    wav += "WAVEfmt ";
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    wav += "data";
    u32(bytes);
    for (std::uint32_t k = 0; k < samples; ++k)
      u16(static_cast<std::uint16_t>(8000 * std::sin(2 * M_PI * 440 * k / rate)));
    testing_support::WriteText(pages / "media" / "tone.wav", wav);
  }
  // 120 s of video, as a WebM that Debian's GStreamer plugins write and read.
  ProgramResult made = testing_support::Run(
      {"/usr/bin/gst-launch-1.0",
       {"-q", "videotestsrc", "num-buffers=600", "!", "video/x-raw,width=64,height=48,framerate=5/1", "!", "vp8enc",
        "deadline=1", "!", "webmmux", "!", "filesink", "location=" + (pages / "media" / "clip.webm").string()}});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  testing_support::WriteText(
      pages / "p.html",
      "<body><script>var welcomeDlgEvents = {OnListItemFileClick: null};"
      "function play(kind, src) { const m = document.createElement(kind); m.muted = true; document.body.append(m);"
      " const say = (what) => console.log(kind, what, Math.round(m.duration), Math.round(m.currentTime),"
      "   m.error ? m.error.code : 'ok');"
      " m.addEventListener('loadedmetadata', () => { say('loadedmetadata'); m.play(); });"
      " m.addEventListener('playing', () => { if (m.currentTime < 50) { say('playing'); m.currentTime = 100; } });"
      " m.addEventListener('seeked', () => { say('seeked'); welcomeDlgEvents.OnListItemFileClick(src); });"
      " m.addEventListener('error', () => { say('error'); welcomeDlgEvents.OnListItemFileClick(src); });"
      " m.src = src; }</script></body>");
  ProgramResult r = RunHost(
      dir,
      {"--pages=" + pages.string(), "p.html", "send TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg",
       "js play('audio', 'media/tone.wav')", "wait 1", "js play('video', 'media/clip.webm')", "wait 1",
       "js play('audio', 'media/none.wav')", "wait 1", "js play('audio', 'app://ui/media/..%2F..%2Fp.wav')", "wait 1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ExpectInOrder(r.out, {"console log: audio loadedmetadata 120 0 ok\n", "console log: audio playing 120 0 ok\n",
                        "console log: audio seeked 120 100 ok\n", "console log: video loadedmetadata 120 0 ok\n",
                        "console log: video playing 120 0 ok\n", "console log: video seeked 120 100 ok\n",
                        "console log: audio error ", "console log: audio error "});
}

// A page that raises thousands of events without waiting, with console lines among them: the host
// takes them many at a time, and every one arrives, once, in the order the page sent them.
TEST(CadHost, EventsSentWithoutWaitingArriveInTheirOrder) {
  TempDir dir;
  fs::create_directories(dir / "pages");
  testing_support::WriteText(dir / "pages" / "p.html",
                             "<script>var welcomeDlgEvents = {OnListItemFileClick: null};</script>");
  constexpr int kEvents = 5000;
  ProgramResult r = RunHost(dir, {"--pages=" + (dir / "pages").string(), "p.html",
                                  "send TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg",
                                  "js for (let i = 0; i < " + std::to_string(kEvents) +
                                      "; i++) { if (i % 1000 == 0) console.log('at', i);"
                                      " welcomeDlgEvents.OnListItemFileClick(String(i)); }",
                                  "wait " + std::to_string(kEvents)});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::string expected, seen;
  for (int i = 0; i < kEvents; ++i) {
    if (i % 1000 == 0) expected += "console log: at " + std::to_string(i) + "\n";
    expected += "event ICefNativeEventsWelcomeDialog.OnListItemFileClick(string \"" + std::to_string(i) + "\")\n";
  }
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("event ") || line.starts_with("console log: at ")) seen += line + "\n";
  EXPECT_EQ(seen, expected);
}

// An event larger than the backlog a page may leave untaken still arrives whole when the host keeps
// up; one above the limit of a message throws in the page, and the host hears at once why.
TEST(CadHost, ALargeEventArrivesWholeAndOneAboveTheLimitThrows) {
  TempDir dir;
  fs::create_directories(dir / "pages");
  testing_support::WriteText(dir / "pages" / "p.html",
                             "<script>var welcomeDlgEvents = {OnListItemFileClick: null};"
                             "function send(mb) { try { welcomeDlgEvents.OnListItemFileClick('x'.repeat(mb << 20)); }"
                             "  catch (e) { console.log('thrown', mb, e.name, e.message); } }</script>");
  ProgramResult r = RunHost(dir, {"--pages=" + (dir / "pages").string(), "--process-message-limit=80", "p.html",
                                  "send TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg", "js send(70)",
                                  "wait 1", "js send(90); send(1)", "wait 1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string refused =
      "the message ICefNativeEventsWelcomeDialog.OnListItemFileClick is 94371907 bytes, more than the 83886080 "
      "bytes a message to the browser may have";
  ExpectInOrder(r.out,
                {"(73400320 characters))\n", "console error: " + refused + ": it was not sent (app://ui/p.html)\n",
                 "console log: thrown 90 RangeError " + refused + "\n", "(1048576 characters))\n"});
}

TEST(CadHost, ARealClickOnAPageElementAndASnapshotOfTheView) {
  TempDir dir;
  fs::create_directories(dir / "pages");
  testing_support::WriteText(
      dir / "pages" / "p.html",
      "<html><body style='margin:0; background:#fff'><h1 style='color:#246'>Welcome</h1>"
      "<script>var welcomeDlgEvents = {OnBtnQuitProgramClick: null, OnBtnNewFileClick: null};</script>"
      "<button id='new' style='position:absolute; left:10px; top:100px'>New</button>"
      "<button id='quit' style='position:absolute; left:300px; top:1200px; width:120px; height:40px; "
      "background:#c33'>Quit</button><div style='height:3000px'></div><script>"
      "for (const b of document.querySelectorAll('button')) b.addEventListener('click', e => {"
      "  console.log(b.id + ' clicked, trusted ' + e.isTrusted);"
      "  if (b.id == 'quit') welcomeDlgEvents.OnBtnQuitProgramClick(); else welcomeDlgEvents.OnBtnNewFileClick(); });"
      "</script></body></html>");
  const fs::path shot = dir / "shot.png";
  ProgramResult r = RunHost(dir, {"--pages=" + (dir / "pages").string(), "p.html",
                                  "send TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg", "click #quit",
                                  "wait 1", "snapshot " + shot.string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.out,
                  "> click #quit\nconsole log: quit clicked, trusted true\n"
                  "event ICefNativeEventsWelcomeDialog.OnBtnQuitProgramClick()\n"))
      << r.out;
  EXPECT_FALSE(Has(r.out, "new clicked")) << r.out;
  unsigned width = 0, height = 0;
  std::vector<uint32_t> pixels = ReadPng(shot, width, height);
  ASSERT_FALSE(pixels.empty()) << "no PNG in " << shot;
  EXPECT_EQ(width, 1024u);
  EXPECT_EQ(height, 768u);
  EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [&](uint32_t p) { return p != pixels[0]; }))
      << "the snapshot is one flat colour";

  // What cannot be done is an error of its own, after what could. The page's own word (its event)
  // says the first click was done; only the element that never comes is waited for in vain.
  r = RunHost(dir, {"--pages=" + (dir / "pages").string(), "p.html",
                    "send TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg", "click #new", "wait 1",
                    "timeout 1500", "click #nothing", "snapshot " + (dir / "no such folder" / "x.png").string()});
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_TRUE(Has(r.out, "console log: new clicked, trusted true\n")) << r.out;
  EXPECT_EQ(r.err, "cad_host: no element matches #nothing\n");
  r = RunHost(dir, {"--pages=" + (dir / "pages").string(), "p.html",
                    "snapshot " + (dir / "no such folder" / "x.png").string()});
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.err, "cad_host: cannot write the snapshot " + (dir / "no such folder" / "x.png").string() +
                       ": path not found\n");
}

// Every kind of input the host gives arrives as the user's own: double and right clicks, modifier
// keys, a point inside an element, a drag in steps, keys to the focused element.
TEST(CadHost, PointerAndKeyboardInputReachThePageAsTheUsersOwn) {
  TempDir dir;
  fs::create_directories(dir / "pages");
  testing_support::WriteText(
      dir / "pages" / "p.html",
      "<html><body style='margin:0'><button id='b' style='position:absolute; left:20px; top:20px'>B</button>"
      "<input id='i'><button id='c'>C</button><div id='pad' style='position:absolute; left:100px; top:200px; "
      "width:400px; height:200px;"
      " background:#ddd'></div><script>"
      "const log = (...a) => console.log(a.join(' '));"
      "const b = document.getElementById('b'), pad = document.getElementById('pad');"
      "for (const t of ['click', 'dblclick', 'contextmenu']) b.addEventListener(t, e => {"
      "  log(t, e.button, e.ctrlKey, e.shiftKey, e.isTrusted); if (t == 'contextmenu') e.preventDefault(); });"
      "let moves = 0;"
      "pad.addEventListener('pointermove', e => { if (e.buttons) ++moves; });"
      "for (const t of ['pointerdown', 'pointerup']) pad.addEventListener(t, e => log(t, e.button, e.offsetX, "
      "e.offsetY,"
      "  t == 'pointerup' ? (moves > 3 ? 'moved' : 'still') : ''));"
      "document.addEventListener('contextmenu', e => e.preventDefault());"
      "document.addEventListener('keydown', e => { if (!['Control', 'Shift', 'Alt'].includes(e.key))"
      "  log('key', e.key, e.ctrlKey, e.shiftKey, document.activeElement.id, e.isTrusted); });"
      "</script></body></html>");
  ProgramResult r = RunHost(dir, {"--pages=" + (dir / "pages").string(), "p.html", "dblclick #b", "sleep 300",
                                  "rightclick #b", "ctrl+click #b", "sleep 300", "click #pad @0.25,0.75",
                                  "drag #pad @0.1,0.1 @0.9,0.5", "rightdrag #pad @0.5,0.5 @0.5,0.6", "click #i",
                                  "key Tab", "key A", "shift+key A", "ctrl+shift+key F10", "key Enter"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // In order, each as the page saw it (console lines may come between the host's own).
  std::vector<std::string> lines;
  for (const char* line : {"click 0 false false true", "click 0 false false true", "dblclick 0 false false true",
                           "contextmenu 2 false false true", "click 0 true false true",  // ctrl held
                           "pointerdown 0 100 150 ", "pointerup 0 100 150 still",        // @0.25,0.75 of 400x200
                           "pointerdown 0 40 20 ", "pointerup 0 360 100 moved",          // a drag, in steps
                           "pointerdown 2 200 100 ", "pointerup 2 200 120 moved",        // with the right button
                           "key Tab false false i true", "key a false false c true",     // the focus moved on
                           "key A false true c true", "key F10 true true c true", "key Enter false false c true"})
    lines.push_back(std::string("console log: ") + line + "\n");
  ExpectInOrder(r.out, lines);
}

// An input waits for its element where an earlier input makes the page add it later, or takes
// the host to another page (the evaluations the host had sent the page that went are never
// answered: the next page is asked); an element that is there but not shown is an error. What the
// host sets up in the page for an input leaves nothing on its console.
TEST(CadHost, InputWaitsForItsElementOnThisPageOrTheNext) {
  TempDir dir;
  fs::create_directories(dir / "pages");
  const std::string log = "<script>const log = (...a) => console.log(a.join(' '));</script>";
  testing_support::WriteText(
      dir / "pages" / "p.html",
      "<html><body style='margin:0'><button id='open'>Open</button><a id='go' href='n.html'>Next</a>" + log +
          "<script>document.getElementById('open').addEventListener('click', () => setTimeout(() => {"
          "  const b = document.createElement('button'); b.id = 'later'; b.textContent = 'Later';"
          "  b.addEventListener('click', e => log('later clicked', e.isTrusted)); document.body.append(b); }, 300));"
          "</script></body></html>");
  testing_support::WriteText(dir / "pages" / "n.html",
                             "<html><body><button id='next'>Next</button><button id='hidden' style='display:none'>"
                             "Hidden</button>" +
                                 log +
                                 "<script>document.getElementById('next').addEventListener('click', e =>"
                                 " log('next clicked', e.isTrusted));</script></body></html>");
  ProgramResult r = RunHost(dir, {"--pages=" + (dir / "pages").string(), "p.html", "click #open", "click #later",
                                  "key Tab", "click #go", "click #next", "timeout 1000", "click #hidden"});
  EXPECT_EQ(r.exitCode, 5) << r.err;
  EXPECT_EQ(r.err, "cad_host: the element #hidden is not shown\n");
  ExpectInOrder(r.out, {"> click #open\n", "> click #later\nconsole log: later clicked true\n", "> key Tab\n",
                        "> click #go\n", "> click #next\n", "console log: next clicked true\n", "> click #hidden\n"});
  EXPECT_FALSE(Has(r.out, "console error")) << r.out;
}

// The host goes on only once the page has seen an input, however long the page takes: a button
// whose press holds the page for three seconds, and whose click moves the next button away, still
// lets the next click find that button where it went.
TEST(CadHost, InputWaitsForASlowPageToSeeIt) {
  TempDir dir;
  fs::create_directories(dir / "pages");
  testing_support::WriteText(
      dir / "pages" / "p.html",
      "<html><body style='margin:0'><button id='slow' style='position:absolute;left:0;top:0'>Slow</button>"
      "<button id='next' style='position:absolute;left:0;top:40px'>Next</button><script>"
      "const slow = document.getElementById('slow'), next = document.getElementById('next');"
      "slow.addEventListener('mousedown', () => { const end = Date.now() + 3000; while (Date.now() < end) {} });"
      "slow.addEventListener('click', () => { next.style.top = '300px'; });"
      "next.addEventListener('click', e => console.log('next clicked', e.isTrusted));"
      "</script></body></html>");
  ProgramResult r = RunHost(dir, {"--pages=" + (dir / "pages").string(), "p.html", "click #slow", "click #next"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ExpectInOrder(r.out, {"> click #slow\n", "> click #next\n", "console log: next clicked true\n"});
}

// A page stuck in a script takes no input: each input command fails (5) at its timeout, and says so.
TEST(CadHost, InputToAStuckPageFailsWithinTheTimeout) {
  TempDir dir;
  fs::create_directories(dir / "pages");
  testing_support::WriteText(dir / "pages" / "p.html", "<button id='b'>B</button>");
  for (const char* input : {"key Tab", "click #b", "shift+key F10"}) {
    ProgramResult r =
        RunHost(dir, {"--pages=" + (dir / "pages").string(), "p.html", "js for (;;) {}", "timeout 1500", input});
    EXPECT_EQ(r.exitCode, 5) << input << ": " << r.err;
    EXPECT_TRUE(Has(r.err, "cad_host: ")) << r.err;
    EXPECT_TRUE(Has(r.err, "no answer from the browser in time")) << r.err;
  }
}

// The keys that open a native menu or chooser elsewhere (the Menu key, Shift+F10, Ctrl+.) open
// nothing over the page: the page sees them, and the keys after them too.
TEST(CadHost, NoNativeMenuTakesTheKeyboardFromThePage) {
  TempDir dir;
  fs::create_directories(dir / "pages");
  testing_support::WriteText(dir / "pages" / "p.html",
                             "<html><body><button id='b'>B</button><script>"
                             "document.addEventListener('keydown', e => { if (!['Control', 'Shift'].includes(e.key))"
                             "  console.log('key', e.key, document.activeElement.id); });"
                             "document.getElementById('b').focus();"
                             "</script></body></html>");
  ProgramResult r = RunHost(dir, {"--pages=" + (dir / "pages").string(), "p.html", "key Menu", "key A", "shift+key F10",
                                  "key B", "ctrl+key period", "key C"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ExpectInOrder(r.out, {"console log: key ContextMenu b\n", "console log: key a b\n", "console log: key F10 b\n",
                        "console log: key b b\n", "console log: key . b\n", "console log: key c b\n"});
}

// The top-level windows shown on the test's display.
int ShownWindows() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return -1;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  int shown = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && !a.override_redirect) ++shown;
    }
    XFree(children);
  }
  XCloseDisplay(display);
  return shown;
}

// The engine's inspector opens in a window of its own, from a script's command or from a page's
// F12 (with --window, as the CAD application does), and closes again.
TEST(CadHost, TheInspectorOpensInAWindowOfItsOwnAndCloses) {
  struct Case {
    std::vector<std::string> args;
    const char* said;
    int windows;
  } cases[] = {
      {{"--pages=" + kSamples, "welcome/index.html", "devtools"}, "devtools shown\n", 2},
      {{"--pages=" + kSamples, "viewer/index.html", "send TCefV8HandlerThreeJsFrame.InitEventListenersThreeJsFrm",
        "key F12"},
       "OnToggleDevTools()\n",
       2},
      {{"--pages=" + kSamples, "welcome/index.html", "devtools", "devtools close"}, "devtools closed\n", 1},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string output = (dir / "out.txt").string();
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "--window");
    pid_t pid = StartHost(dir, args, output);
    ASSERT_GT(pid, 0);
    // The host's word that its commands are done, then the display's that the windows are there.
    AwaitOutput(output, "(the window stays open until it is closed)");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ShownWindows() != c.windows && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ShownWindows(), c.windows) << testing_support::ReadText(output);
    EXPECT_TRUE(Has(testing_support::ReadText(output), c.said)) << testing_support::ReadText(output);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
  }
}

// With --watch, a change of a file the page loaded (saved in place, or written beside it and
// renamed over it, as editors do) reloads the page once and runs the commands again; a change of a
// file the page did not load does nothing.
TEST(CadHost, WatchReloadsThePageOncePerChangeOfALoadedFile) {
  TempDir dir;
  const fs::path pages = dir / "pages";
  fs::create_directories(pages);
  testing_support::WriteText(pages / "p.html", "<link rel=stylesheet href=style.css><script src=script.js></script>");
  testing_support::WriteText(pages / "style.css", "body { color: red }");
  testing_support::WriteText(pages / "other.txt", "not loaded");
  auto script = [](int version) {
    return "var welcomeDlgEvents = {OnBtnNewFileClick: null}; console.log('script " + std::to_string(version) + "');";
  };
  testing_support::WriteText(pages / "script.js", script(1));
  const std::string output = (dir / "out.txt").string();
  pid_t pid = StartHost(
      dir,
      {"--pages=" + pages.string(), "--watch", "p.html", "send TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg",
       "js welcomeDlgEvents.OnBtnNewFileClick()", "wait 1"},
      output);
  ASSERT_GT(pid, 0);
  // The host's word that it has run its commands and watches, for the `n`th time.
  auto watching = [&](size_t n) { return AwaitOutput(output, "(watching 3 files for changes)", n); };
  ASSERT_EQ(watching(1), 1u) << testing_support::ReadText(output);
  testing_support::WriteText(pages / "script.js.new", script(2));
  fs::rename(pages / "script.js.new", pages / "script.js");
  ASSERT_EQ(watching(2), 2u) << testing_support::ReadText(output);
  testing_support::WriteText(pages / "other.txt", "changed, still not loaded");
  testing_support::WriteText(pages / "style.css", "body { color: blue }");
  ASSERT_EQ(watching(3), 3u) << testing_support::ReadText(output);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  const std::string out = testing_support::ReadText(output);
  ExpectInOrder(out,
                {"console log: script 1\n", "event ICefNativeEventsWelcomeDialog.OnBtnNewFileClick()\n",
                 "reloaded (app://ui/script.js changed)\n", "console log: script 2\n",
                 "event ICefNativeEventsWelcomeDialog.OnBtnNewFileClick()\n", "reloaded (app://ui/style.css changed)\n",
                 "event ICefNativeEventsWelcomeDialog.OnBtnNewFileClick()\n"});
  size_t reloads = 0;
  for (size_t at = out.find("reloaded ("); at != std::string::npos; at = out.find("reloaded (", at + 1)) ++reloads;
  EXPECT_EQ(reloads, 2u) << out;
}

// --watch follows a linked file to where it is saved, and a broken save does not end it: the failing
// command is said, and the fixed save reloads the page again.
TEST(CadHost, WatchFollowsLinksAndOutlivesABrokenSave) {
  TempDir dir;
  const fs::path pages = dir / "pages", real = dir / "src";
  fs::create_directories(pages);
  fs::create_directories(real);
  testing_support::WriteText(pages / "p.html", "<script src=script.js></script>");
  auto script = [](const std::string& body) { return "var welcomeDlgEvents = {OnBtnNewFileClick: null}; " + body; };
  testing_support::WriteText(real / "script.js", script("console.log('version 1');"));
  fs::create_symlink(real / "script.js", pages / "script.js");
  const std::string output = (dir / "out.txt").string();
  pid_t pid = StartHost(dir,
                        {"--pages=" + pages.string(), "--watch", "--timeout=3000", "p.html",
                         "send TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg",
                         "js welcomeDlgEvents.OnBtnNewFileClick()", "wait 1"},
                        output);
  ASSERT_GT(pid, 0);
  auto watching = [&](size_t n) { return AwaitOutput(output, "(watching 2 files for changes)", n); };
  ASSERT_EQ(watching(1), 1u) << testing_support::ReadText(output);
  testing_support::WriteText(real / "script.js", "syntax error (");  // saved through the link's target
  ASSERT_EQ(watching(2), 2u) << testing_support::ReadText(output);
  testing_support::WriteText(real / "script.js", script("console.log('version 3');"));
  ASSERT_EQ(watching(3), 3u) << testing_support::ReadText(output);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  ExpectInOrder(testing_support::ReadText(output),
                {"console log: version 1\n", "event ICefNativeEventsWelcomeDialog.OnBtnNewFileClick()\n",
                 "reloaded (app://ui/script.js changed)\n", "(a command failed with exit code ",
                 "reloaded (app://ui/script.js changed)\n", "console log: version 3\n",
                 "event ICefNativeEventsWelcomeDialog.OnBtnNewFileClick()\n"});
}

// With --window the host waits, after its commands, until the window is closed (here the page
// closes it itself), then ends as usual.
TEST(CadHost, WithAWindowTheHostWaitsUntilItIsClosed) {
  TempDir dir;
  fs::create_directories(dir / "pages");
  testing_support::WriteText(dir / "pages" / "p.html",
                             "<script>setTimeout(() => { console.log('closing'); window.close(); }, 1500)</script>");
  const auto start = std::chrono::steady_clock::now();
  ProgramResult r = RunHost(dir, {"--pages=" + (dir / "pages").string(), "--window", "--timeout=60000", "p.html"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "(the window stays open until it is closed)\nconsole log: closing\n")) << r.out;
  EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
}

// Strings cross both ways whole: a NUL inside a page's string arrives, and a host string that is
// not well-formed UTF-8 reaches the page as a string (the stray byte as U+FFFD), not undefined.
TEST(CadHost, StringsKeepTheirNulsAndStrayBytesBecomeText) {
  TempDir dir;
  ProgramResult r = RunHost(
      dir, {"--pages=" + kSamples, "welcome/index.html", "send TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg",
            "send TCefV8HandlerWelcomeDialog.LoadNewsFrame s:bad\xff"
            "byte",
            "js welcomeDlgEvents.OnListItemFileClick('a\\u0000b')", "wait 1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.out,
                  "console log: LoadNewsFrame(\"bad\xEF\xBF\xBD"
                  "byte\")\n"))
      << r.out;
  EXPECT_TRUE(Has(r.out, "event ICefNativeEventsWelcomeDialog.OnListItemFileClick(string \"a\\x00b\")\n")) << r.out;
}

// A copy of cad_host in a folder of its own, with or without the framework library and with the
// given MorviaWebHost (empty: none).
// (In a folder of its own: TMPDIR/cad_host is the host's profile folder.)
fs::path InstallHost(const TempDir& dir, bool withLibrary, const std::string& webHostScript) {
  const fs::path folder = dir / "host";
  fs::create_directory(folder);
  fs::copy_file(testing_support::BinDir() / "cad_host", folder / "cad_host");
  if (withLibrary) fs::create_directory_symlink(testing_support::BinDir() / "cefLib", folder / "cefLib");
  if (!webHostScript.empty()) {
    testing_support::WriteText(folder / "MorviaWebHost", webHostScript);
    fs::permissions(folder / "MorviaWebHost", fs::perms::owner_all);
  }
  return folder / "cad_host";
}

TEST(CadHost, ClearErrorsWhenSomethingIsMissing) {
  {
    TempDir dir;
    fs::create_directories(dir / "pages");
    ProgramResult r = RunHost(dir, {"--pages=" + (dir / "pages").string(), "missing.html", "wait 1"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "cad_host: the page cannot be loaded: app://ui/missing.html (status 404)\n");
  }
  {
    TempDir dir;
    ProgramResult r = RunHost(dir, {"--pages=" + (dir / "nowhere").string(), "welcome/index.html"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "cad_host: page folder not found: " + (dir / "nowhere").string() + "\n");
  }
  {
    TempDir dir;
    ProgramResult r = RunHost(dir, {"--pages=" + kSamples, "welcome/index.html"}, InstallHost(dir, false, "").string());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(Has(r.err, "cad_host: the browser framework could not be started: ")) << r.err;
    EXPECT_TRUE(Has(r.err, "libcef.so")) << r.err;
  }
  {
    TempDir dir;
    ProgramResult r = RunHost(dir, {"--pages=" + kSamples, "welcome/index.html"}, InstallHost(dir, true, "").string());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "cad_host: MorviaWebHost not found: " + (dir / "host" / "MorviaWebHost").string() + "\n");
  }
  {
    // The web processes run MorviaWebHost.so, its start-up as a module: without it there is no page.
    TempDir dir;
    ProgramResult r = RunHost(dir, {"--pages=" + kSamples, "welcome/index.html"},
                              InstallHost(dir, true, "#!/bin/sh\nexit 0\n").string());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err,
              "cad_host: the render process could not be started: " + (dir / "host" / "MorviaWebHost").string() + "\n");
  }
}

TEST(CadHost, MistakesOnTheCommandLineAreUsageErrors) {
  TempDir dir;
  for (const char* timeout : {"--timeout=5x", "--timeout=0", "--timeout=-1", "--timeout="}) {
    ProgramResult r = RunHost(dir, {"--pages=" + kSamples, timeout, "welcome/index.html"});
    EXPECT_EQ(r.exitCode, 1) << timeout;
    EXPECT_TRUE(Has(r.err, "usage: cad_host")) << timeout << ": " << r.err;
    EXPECT_TRUE(Has(r.err, "cad_host --help")) << "the usage error says where to read more: " << r.err;
  }
  ProgramResult r = RunHost(dir, {"--pages=" + kSamples, "--script=" + dir.path().string(), "welcome/index.html"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "cad_host: cannot read the script " + dir.path().string() + "\n");
  r = RunHost(dir, {"--pages=" + kSamples, "welcome/index.html", R"(send A.b "never closed)"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Has(r.err, "a quote is not closed")) << r.err;
  // The help is asked for: on standard output, with exit 0, wherever it stands.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"--pages=" + kSamples, "--help", "x.html"}}) {
    r = RunHost(dir, args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (const char* part :
         {"usage: cad_host --pages=DIR", "PAGE ", "--script=FILE", "after the\n", "--user-data-dir=DIR", "--lang=LANG",
          "Commands:", "expect TEXT", "Entries of send:", "bin:@FILE", "Exit codes:", "  5  "})
      EXPECT_TRUE(Has(r.out, part)) << part << "\n" << r.out;
  }
}

// The console's lines arrive whole, NUL characters too, each with the place in the page that said
// it: console.error and an uncaught exception name the page's line, not the console's own code.
TEST(CadHost, ConsoleLinesArriveWholeWithThePlaceThatSaidThem) {
  TempDir dir;
  fs::create_directories(dir / "pages");
  testing_support::WriteText(dir / "pages" / "p.html",
                             "<script>var welcomeDlgEvents = {OnBtnNewFileClick: null};\n"
                             "function say() { console.error('from say'); }\n"
                             "console.log('a\\0b', {x: 1}); say();\n"
                             "function go() { setTimeout(() => { throw new Error('bad\\0thing'); });\n"
                             "  setTimeout(() => { throw new Error('plain'); });\n"
                             "  setTimeout(() => welcomeDlgEvents.OnBtnNewFileClick()); }\n"
                             "</script>");
  ProgramResult r = RunHost(dir, {"--pages=" + (dir / "pages").string(), "p.html",
                                  "send TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg", "js go()", "wait 1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ExpectInOrder(r.out, {"console log: a\\x00b {\"x\":1}\n", "console error: from say (app://ui/p.html:2)\n",
                        "console error: Error: bad\\x00thing (app://ui/p.html:4)\n",
                        "console error: Error: plain (app://ui/p.html:5)\n",
                        "event ICefNativeEventsWelcomeDialog.OnBtnNewFileClick()\n"});
  EXPECT_FALSE(Has(r.out, "v8/console")) << r.out;
  EXPECT_FALSE(Has(r.out, "bad\\x00thing (app://ui/p.html:4)\nconsole error: Error: bad")) << "said twice\n" << r.out;
}

TEST(CadHost, AScriptFromAWindowsEditorAndWhatAPagePrints) {
  TempDir dir;
  testing_support::WriteText(dir / "script.txt",
                             "\xEF\xBB\xBFsend TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg\r\n"
                             "js console.log(\"x\\nevent ICefNativeEventsWelcomeDialog.OnQuitProgram()\"); "
                             "welcomeDlgEvents.OnBtnNewFileClick()\r\n"
                             // The page's line comes before its event, which the host waits for.
                             "wait 1\r\n");
  ProgramResult r =
      RunHost(dir, {"--pages=" + kSamples, "--script=" + (dir / "script.txt").string(), "welcome/index.html"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "> send TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg()\n")) << r.out;
  // The page's line stays one line, and no native event can be made up by printing it.
  EXPECT_TRUE(Has(r.out, "console log: x\\x0aevent ICefNativeEventsWelcomeDialog.OnQuitProgram()\n")) << r.out;
  EXPECT_FALSE(Has(r.out, "\nevent ICefNativeEventsWelcomeDialog.OnQuitProgram")) << r.out;
  EXPECT_TRUE(Has(r.out, "\nevent ICefNativeEventsWelcomeDialog.OnBtnNewFileClick()")) << r.out;
}

}  // namespace
