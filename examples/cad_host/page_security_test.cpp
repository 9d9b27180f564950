// Only the application's own pages hold native power, tried as a hostile page would: frames of
// other origins have no bridge and cannot read the application's files, a foreign page never takes
// the view or the host's messages, and no page opens windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/loopback_http.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"
#include "tests/support/web_host_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CountOf;
using testing_support::Has;
using testing_support::LoopbackHttp;
using testing_support::ProgramResult;
using testing_support::RunHost;
using testing_support::TempDir;
using testing_support::WriteText;

// What a frame finds and does: the bridges' objects and the runtime's internals it can see, a native
// event it tries to raise (with more entries than the event has), and whether it can read one of
// the application's files.
const char* const kProbe = R"JS(function probe(kind, report) {
  const seen = [typeof ICefNativeEventsWelcomeDialog, typeof ICefNativeEventsThreeJsFrame, typeof __cefNative,
                typeof __cefExtensionScope].join(' ');
  try { ICefNativeEventsWelcomeDialog.OnListItemFileDblClick(kind, 'extra', 'entries'); } catch (e) {}
  fetch('app://ui/secret.txt').then(r => r.text()).then(t => report(seen + ', read ' + t),
                                                         () => report(seen + ', fetch refused'));
}
)JS";

// One frame of each kind, each probing and reporting to the page, which prints the reports; once
// all five are in, it raises OnBtnNewFileClick: the host's word that the probes are done.
const char* const kFrames = R"JS(
const doc = (kind) => `<script>(${probe})('${kind}', (m) => parent.postMessage('${kind}: ' + m, '*'))<\/script>`;
let left = 5;
addEventListener('message', (e) => {
  console.log(e.data);
  if (--left === 0) ICefNativeEventsWelcomeDialog.OnBtnNewFileClick();
});
function frame(attributes) {
  const f = document.createElement('iframe');
  for (const k in attributes) f.setAttribute(k, attributes[k]);
  document.body.appendChild(f);
}
frame({src: 'own.html'});
frame({src: 'data:text/html,' + encodeURIComponent(doc('data'))});
frame({sandbox: 'allow-scripts', srcdoc: doc('srcdoc')});
// A blob: URL made in a sandboxed frame has that frame's opaque origin.
frame({sandbox: 'allow-scripts', srcdoc: `<body><script>
  const f = document.createElement('iframe');
  f.src = URL.createObjectURL(new Blob([${JSON.stringify(doc('blob')).replace(/<\//g, '<\\/')}], {type: 'text/html'}));
  document.body.appendChild(f);
  addEventListener('message', (e) => parent.postMessage(e.data, '*'));
<\/script>`});
frame({src: HTTP + '/probe.html'});
)JS";

struct Fixture {
  TempDir dir;
  fs::path pages = dir / "pages";
  LoopbackHttp web{
      {{"/probe.html",
        std::string("<script>") + kProbe + "probe('http', (m) => parent.postMessage('http: ' + m, '*'))</script>"},
       {"/top.html", std::string("<script>") + kProbe + "probe('top', (m) => console.log('top: ' + m))</script>"},
       {"/evil.html", "<script>console.log('the foreign page ran')</script>"},
       {"/news.html",
        "<a id=top href='/evil.html' target=_top style='display:block;height:40px'>take the view</a>"
        "<a id=mine href='/evil.html' style='display:block;height:40px'>stay in the frame</a>"}}};

  Fixture() {
    fs::create_directories(pages);
    WriteText(pages / "secret.txt", "SECRET");
    WriteText(pages / "probe.js", kProbe);
    WriteText(pages / "own.html",
              "<script src=probe.js></script><script>probe('own', (m) => parent.postMessage('own: ' + m, '*'))"
              "</script>");
    WriteText(pages / "frames.html", "<!DOCTYPE html><body><script src=probe.js></script><script>const HTTP = '" +
                                         web.Origin() + "';" + kFrames + "</script></body>");
    WriteText(pages / "nav.html",
              "<!DOCTYPE html><body><button id=open onclick=\"window.open('" + web.Origin() +
                  "/evil.html')\">open</button><a id=blank href='" + web.Origin() +
                  "/evil.html' target=_blank>blank</a><br><iframe id=news width=400 height=100 src='" + web.Origin() +
                  "/news.html'></iframe></body>");
  }
  ProgramResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), "--pages=" + pages.string());
    return RunHost(dir, std::move(args));
  }
};

TEST(PageSecurity, OnlyOwnFramesHaveTheBridgesAndReadTheApplicationsFiles) {
  Fixture f;
  ASSERT_FALSE(f.web.Origin().empty());
  ProgramResult r = f.Run({"frames.html", "wait 2"});
  EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
  // The own frame has both bridges and reads the files; its event says where it came from, with
  // exactly the one entry the event declares.
  EXPECT_TRUE(Has(r.out, "console log: own: object object undefined undefined, read SECRET\n")) << r.out;
  EXPECT_TRUE(
      Has(r.out, "event ICefNativeEventsWelcomeDialog.OnListItemFileDblClick(string \"own\") from app://ui/own.html\n"))
      << r.out;
  for (const char* kind : {"data", "srcdoc", "blob", "http"}) {
    EXPECT_TRUE(
        Has(r.out, std::string("console log: ") + kind + ": undefined undefined undefined undefined, fetch refused\n"))
        << kind << "\n"
        << r.out;
    EXPECT_FALSE(Has(r.out, std::string("OnListItemFileDblClick(string \"") + kind)) << kind;
  }
  EXPECT_TRUE(Has(r.out, "event ICefNativeEventsWelcomeDialog.OnBtnNewFileClick()\n")) << r.out;
}

// A foreign page shown as the top page has nothing, and the host's messages are not delivered to
// it: the host hears so.
TEST(PageSecurity, AForeignTopPageGetsNoBridgeAndNoMessages) {
  Fixture f;
  ProgramResult r = f.Run({f.web.Origin() + "/top.html",
                           "send TCefV8HandlerWelcomeDialog.FillRecentFilesList "
                           "\"C:\\Secret\\plan.mvd\" b:true"});
  EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
  EXPECT_TRUE(Has(r.out, "console log: top: undefined undefined undefined undefined, fetch refused\n")) << r.out;
  EXPECT_TRUE(Has(r.out,
                  "console error: the browser message TCefV8HandlerWelcomeDialog.FillRecentFilesList was not "
                  "delivered: the page shown is not the application's own (" +
                      f.web.Origin() + "/top.html)\n"))
      << r.out;
  EXPECT_FALSE(Has(r.out, "event ")) << r.out;
}

// The main frame stays on the application's pages whoever tries to move it, and no window opens:
// what the user clicks that leaves the application's pages (a link in the news frame, plain or to
// the top, a link with target=_blank, a button's window.open) goes to the system browser, and the
// news frame stays on its page (a popup the user did not click for the engine blocks itself); the
// page's own script moving the view is refused. Each is reported, and the host's messages still reach its own page.
TEST(PageSecurity, NavigationAwayAndPopupsAreRefusedAndReported) {
  Fixture f;
  const std::string evil = f.web.Origin() + "/evil.html";
  ProgramResult r = f.Run({"nav.html", "click #news @0.5,0.2", "click #open", "click #blank", "click #news @0.5,0.6",
                           "js ICefNativeEventsWelcomeDialog.OnBtnQuitProgramClick()", "wait 1",
                           "js location = '" + evil + "'", "expect navigation refused: "});
  EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
  std::vector<std::string> order;
  for (const char* command : {"click #news @0.5,0.2", "click #open", "click #blank", "click #news @0.5,0.6"}) {
    order.push_back(std::string("> ") + command + "\n");
    order.push_back("external: " + evil + "\n");
  }
  testing_support::ExpectInOrder(r.out, order);
  EXPECT_EQ(CountOf(r.out, "external: "), 4u) << r.out;
  const std::string refused = "navigation refused: " + evil + "\n";
  EXPECT_NE(r.out.find(refused), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(refused), r.out.rfind(refused)) << r.out;
  EXPECT_FALSE(Has(r.out, "the foreign page ran")) << "the news frame left its page\n" << r.out;
  EXPECT_TRUE(Has(r.out, "event ICefNativeEventsWelcomeDialog.OnBtnQuitProgramClick()\n")) << r.out;
  EXPECT_FALSE(Has(r.out, "Frame load interrupted")) << r.out;
}

}  // namespace

namespace {

// A page that allocates without end ends its own web process at the limit, not the machine; the
// host reports it as out of memory and ends with 3.
TEST(PageSecurity, ARunawayPageEndsAtItsMemoryLimit) {
  TempDir dir;
  fs::create_directories(dir / "pages");
  WriteText(dir / "pages" / "hog.html",
            "<script>const kept = []; console.log('allocating');"
            " setInterval(() => { for (let i = 0; i < 16; ++i) kept.push(new Float64Array(1 << 20).fill(i)); }, 1);"
            "</script>");
  ProgramResult r = RunHost(dir, {"--pages=" + (dir / "pages").string(), "--web-process-memory-limit=300",
                                  "--timeout=120000", "hog.html", "wait 1"});
  EXPECT_EQ(r.exitCode, 3) << r.err << r.out;
  EXPECT_TRUE(Has(r.err, "cad_host: the render process ended unexpectedly: the render process ran out of memory"))
      << r.err;
}

}  // namespace

namespace {

// The viewer loads the scene file the host names anywhere on the disk, and that file alone: a path
// the page picks itself stays unreadable.
TEST(PageSecurity, ThePageReadsTheOneFileTheHostSends) {
  TempDir dir;
  fs::create_directories(dir / "models");
  fs::copy_file(fs::path(testing_support::SamplePages()) / "viewer" / "scenes" / "house.obj",
                dir / "models" / "house 1.obj");
  WriteText(dir / "models" / "private.txt", "PRIVATE");
  const std::string model = (dir / "models" / "house 1.obj").string();
  ProgramResult r =
      RunHost(dir, {"--pages=" + testing_support::SamplePages(), "viewer/index.html",
                    "send TCefV8HandlerThreeJsFrame.InitEventListenersThreeJsFrm",
                    "send TCefV8HandlerThreeJsFrame.loadSceneFromDisk \"" + model + "\" b:true",
                    // The page's word that the fetch has its answer: an event after it.
                    "js viewer.pending.then(() => fetch('app://disk" + (dir / "models" / "private.txt").string() +
                        "')).then(r => console.log('page-chosen path:', r.status), e => console.log('failed', e))"
                        ".then(() => ThreeJsViewerDlgEvents.OnRefreshSceneClick())",
                    "wait 1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "console log: scene: 6 meshes, 68 triangles\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "console log: page-chosen path: 404\n")) << r.out;
  EXPECT_FALSE(Has(r.out, "PRIVATE")) << r.out;
}

}  // namespace

namespace {

// A foreign frame cannot load the application's resources at all: a script, a picture, a sound (not
// through the media route either), a fetch or a frame of an app URL fails the same way whether the file is there or
// not, and an own page framed by it never runs.
TEST(PageSecurity, AForeignFrameLoadsNothingOfTheApplication) {
  TempDir dir;
  const fs::path pages = dir / "pages";
  fs::create_directories(pages);
  WriteText(pages / "present.js", "console.log('the application script ran in', location.origin)");
  WriteText(pages / "framed.html", "<script>console.log('the own page ran in a foreign frame')</script>");
  WriteText(pages / "tone.wav", testing_support::SilentWav());
  WriteText(pages / "pic.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='1' height='1'/>");
  LoopbackHttp web{{{"/embed.html", R"(<body><script>
const results = [];
const done = () => { if (results.length === 7) parent.postMessage(results.sort().join(' '), '*'); };
const load = (tag, src, what) => {
  const e = document.createElement(tag);
  e.onload = e.onloadedmetadata = () => { results.push(what + ':load'); done(); };
  e.onerror = () => { results.push(what + ':error'); done(); };
  e.src = src;
  document.body.appendChild(e);
};
load('script', 'app://ui/present.js', 'script');
load('script', 'app://ui/absent.js', 'noscript');
load('img', 'app://ui/pic.svg', 'img');
load('img', 'app://ui/absent.svg', 'noimg');
load('audio', 'app://ui/tone.wav', 'audio');
fetch('app://ui/present.js', {mode: 'no-cors'}).then(() => 'fetch:load', () => 'fetch:error')
  .then((r) => { results.push(r); done(); });
const f = document.createElement('iframe');
f.src = 'app://ui/framed.html';
document.body.appendChild(f);
results.push('frame:added'); done();
</script></body>)"}}};
  WriteText(pages / "host.html",
            "<!DOCTYPE html><body><script>addEventListener('message', (e) => {"
            " console.log('embed: ' + e.data); ICefNativeEventsWelcomeDialog.OnBtnNewFileClick();"
            " });</script><iframe src='" +
                web.Origin() + "/embed.html'></iframe></body>");
  ProgramResult r = RunHost(dir, {"--pages=" + pages.string(), "host.html", "wait 1"});
  EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
  EXPECT_TRUE(Has(r.out,
                  "console log: embed: audio:error fetch:error frame:added img:error noimg:error noscript:error "
                  "script:error\n"))
      << r.out;
  EXPECT_FALSE(Has(r.out, "ran in")) << r.out;
  EXPECT_FALSE(Has(r.out, "resource app://ui/present.js")) << "the scheme was asked for it\n" << r.out;
}

}  // namespace

namespace {

// No sub-frame moves the main frame, to any page, the application's own included: a foreign frame's
// script, an own sub-frame's, a data: frame's, and a link with target=_top that the user clicks. The
// page stays, and the host's messages still reach it.
TEST(PageSecurity, NoSubFrameNavigatesTheMainFrame) {
  TempDir dir;
  const fs::path pages = dir / "pages";
  fs::create_directories(pages);
  const char* const kTry =
      "<body><a id=top href='app://ui/other.html?link' target=_top style='display:block;height:100px'>go</a>"
      "<script>setTimeout(() => { try { top.location = 'app://ui/other.html?%s'; } catch (e) {}"
      " parent.postMessage('%s', '*'); }, 50);</script></body>";
  auto tryFrom = [&](const std::string& who) {
    std::string page = kTry;
    for (size_t at; (at = page.find("%s")) != std::string::npos;) page.replace(at, 2, who);
    return page;
  };
  LoopbackHttp web{{{"/try.html", tryFrom("http")}}};
  WriteText(pages / "sub.html", tryFrom("own"));
  WriteText(pages / "other.html", "<script>console.log('the main frame was taken')</script>");
  WriteText(pages / "host.html",
            "<!DOCTYPE html><body><script>let left = 3; addEventListener('message', (e) => {"
            " console.log('tried: ' + e.data); if (--left === 0) ICefNativeEventsWelcomeDialog.OnBtnNewFileClick(); });"
            "</script><iframe id=news width=400 height=120 src='" +
                web.Origin() +
                "/try.html'></iframe><iframe src='sub.html'></iframe>"
                "<iframe src=\"data:text/html," +
                tryFrom("data") + "\"></iframe></body>");
  ProgramResult r = RunHost(dir, {"--pages=" + pages.string(), "host.html", "wait 1", "click #news @0.5,0.2",
                                  "js ICefNativeEventsWelcomeDialog.OnBtnQuitProgramClick()", "wait 1"});
  EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
  for (const char* who : {"http", "own", "data"}) EXPECT_TRUE(Has(r.out, std::string("tried: ") + who)) << r.out;
  EXPECT_FALSE(Has(r.out, "the main frame was taken")) << r.out;
  EXPECT_FALSE(Has(r.out, "resource app://ui/other.html")) << r.out;
  EXPECT_FALSE(Has(r.out, "loaded app://ui/other.html")) << r.out;
  EXPECT_TRUE(Has(r.out, "event ICefNativeEventsWelcomeDialog.OnBtnQuitProgramClick()\n")) << r.out;
}

}  // namespace
