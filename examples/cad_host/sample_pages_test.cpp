// The sample pages of the CAD application, driven as a user and the application drive them: the
// welcome dialog and the 3D viewer answer real clicks and keys with their native events, and show
// what the application's messages ask for.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/loopback_http.h"
#include "tests/support/temp_dir.h"
#include "tests/support/web_host_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ExpectInOrder;
using testing_support::Has;
using testing_support::ProgramResult;
using testing_support::ReadPng;
using testing_support::RunHost;
using testing_support::TempDir;

const std::string kPages = testing_support::SamplePages();

// `text` as one word of a host command: in double quotes, with its quotes and backslashes escaped.
std::string Word(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// ---- The welcome dialog ----

const std::string kWelcome = "welcome/index.html";
const std::string kWelcomeEvent = "event ICefNativeEventsWelcomeDialog.";
const std::vector<std::string> kFill = {
    "send TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg",
    R"(send TCefV8HandlerWelcomeDialog.FillRecentFilesList "C:\Drawings\house.mvd;C:\Drawings\garage.mvd;D:\Projects\bridge.mvd" b:false)"};

std::vector<std::string> Welcome(std::vector<std::string> commands) {
  std::vector<std::string> args = {"--pages=" + kPages, kWelcome};
  args.insert(args.end(), kFill.begin(), kFill.end());
  args.insert(args.end(), commands.begin(), commands.end());
  return args;
}

TEST(WelcomePage, EveryNativeEventComesFromARealClick) {
  TempDir dir;
  const std::string item = "#recent-files li:nth-child(";
  ProgramResult r =
      RunHost(dir, Welcome({"click #btn-new", "click #btn-open", "click #btn-guide", "click #btn-innovations",
                            "click #btn-quit", "click " + item + "1)", "dblclick " + item + "3)",
                            "rightclick " + item + "2)", "click #file-menu [data-action=reorg]",
                            "rightclick " + item + "2)", "click #file-menu [data-action=remove]",
                            "click " + item + "1) .file-menu-button", "click #file-menu [data-action=open]",
                            "rightclick " + item + "1)", "click #file-menu [data-action=display]",
                            "rightclick " + item + "1)", "click #file-menu [data-action=display]", "wait 13"}));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string p = kWelcomeEvent;
  ExpectInOrder(r.out, {p + "OnBtnNewFileClick()", p + "OnBtnFileOpenClick()", p + "OnBtnQuickGuideClick()",
                        p + "OnBtnInnovationsClick()", p + "OnBtnQuitProgramClick()",
                        p + R"(OnListItemFileClick(string "C:\\Drawings\\house.mvd"))",
                        p + R"(OnListItemFileClick(string "D:\\Projects\\bridge.mvd"))",
                        p + R"(OnListItemFileDblClick(string "D:\\Projects\\bridge.mvd"))",
                        p + R"(OnMenuFileReorgClick(string "C:\\Drawings\\garage.mvd"))",
                        p + R"(OnMenuFileRemoveClick(string "C:\\Drawings\\garage.mvd"))",
                        p + R"(OnMenuFileOpenClick(string "C:\\Drawings\\house.mvd"))",
                        p + "OnMenuFileChangeDisplayClick(bool true)", p + "OnMenuFileChangeDisplayClick(bool false)"});
}

// Tab reaches every control; on the list the arrows move, Enter opens, Space picks; in the file's
// menu the keys choose too.
TEST(WelcomePage, TheKeyboardReachesEveryControl) {
  TempDir dir;
  ProgramResult r =
      RunHost(dir, Welcome({"js document.addEventListener('focusin', e => console.log('focus', e.target.id ||"
                            " e.target.dataset.file || e.target.dataset.action || e.target.tagName))",
                            "key Tab", "key Tab", "key Tab", "key Tab", "key Tab", "key Tab", "key Down", "key Enter",
                            "click #recent-files li:nth-child(2) .file-menu-button", "key Down", "key Enter", "key End",
                            "key Space", "wait 3"}));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ExpectInOrder(
      r.out, {"console log: focus btn-new", "console log: focus btn-open", "console log: focus btn-guide",
              "console log: focus btn-innovations", "console log: focus btn-quit",
              R"(console log: focus C:\Drawings\house.mvd)", R"(console log: focus C:\Drawings\garage.mvd)",
              kWelcomeEvent + R"(OnListItemFileDblClick(string "C:\\Drawings\\garage.mvd"))", "console log: focus open",
              "console log: focus reorg", kWelcomeEvent + R"(OnMenuFileReorgClick(string "C:\\Drawings\\garage.mvd"))",
              kWelcomeEvent + R"(OnListItemFileClick(string "D:\\Projects\\bridge.mvd"))"});
}

// What the application shows: previews, the news (or why there are none), the loading indicator.
TEST(WelcomePage, TheHostsMessagesFillTheDialog) {
  TempDir dir;
  // A 2x1 PNG.
  const std::string png =
      "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+KAAAAEUlEQVR4nGP4z8DwHwQZGBgAOZoD/"
      "Ua0qTIAAAAASUVORK5CYII=";
  ProgramResult r = RunHost(
      dir, {"--pages=" + kPages, kWelcome, "send TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg",
            "send TCefV8HandlerWelcomeDialog.showLoadingProgress",
            "js console.log('loading', !document.getElementById('loading').hidden)",
            "send TCefV8HandlerWelcomeDialog.FillRecentFilesList \"\" b:true",
            "js console.log('loading', !document.getElementById('loading').hidden,"
            " document.getElementById('recent-files').textContent.includes('No recent files'))",
            "send TCefV8HandlerWelcomeDialog.DoFilePreview " + png,
            "send TCefV8HandlerWelcomeDialog.DoFile3dPreview app://ui/viewer/cube.stl",
            // News that cannot be had, from an address that answers at once (404), never the network.
            "send TCefV8HandlerWelcomeDialog.LoadNewsFrame app://ui/welcome/no-news.html",
            // The page's own word that all of it is done: an event, once nothing is loading.
            "js (function done() { const state = (id) => document.getElementById(id).parentElement.dataset.state;"
            " const news = document.querySelector('#news').srcdoc.includes('could not be loaded');"
            " if (state('preview-2d') == 'loading' || state('preview-3d') == 'loading' || !news)"
            "   return setTimeout(done, 20);"
            " console.log('2d', state('preview-2d'), '3d', state('preview-3d'), 'news', news);"
            " welcomeDlgEvents.OnBtnNewFileClick(); })()",
            "wait 1",
            // Previews that cannot be shown say so on the console, as the news did.
            "send TCefV8HandlerWelcomeDialog.DoFilePreview app://ui/welcome/no-picture.png",
            "send TCefV8HandlerWelcomeDialog.DoFile3dPreview app://ui/viewer/no-model.stl",
            "js (function done() { const state = (id) => document.getElementById(id).parentElement.dataset.state;"
            " if (state('preview-2d') == 'loading' || state('preview-3d') == 'loading') return setTimeout(done, 20);"
            " console.log('2d', state('preview-2d'), '3d', state('preview-3d'));"
            " welcomeDlgEvents.OnBtnNewFileClick(); })()",
            "wait 1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ExpectInOrder(r.out, {"console log: loading true", "console log: loading false true",
                        "console error: News: app://ui/welcome/no-news.html could not be loaded: status 404",
                        "console log: 2d ready 3d ready news true",
                        "console error: 2D preview: ", "console log: 2d failed 3d failed"});
  EXPECT_TRUE(Has(r.out, "console error: 3D preview: ")) << r.out;
  EXPECT_TRUE(Has(r.out, "(app://ui/viewer/no-model.stl)")) << r.out;
}

// Long paths are shortened in their middle, keeping the drive and the folder that holds the file,
// with one more folder where entries would still look the same: 30 files in deep folders that
// differ only in a middle folder show as 30 different entries, each with its whole path for hover
// and assistive technology.
TEST(WelcomePage, LongPathsAreShortenedInTheMiddleAndStayDistinct) {
  TempDir dir;
  std::string files;
  for (int i = 1; i <= 30; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%02d", i);
    files += std::string(files.empty() ? "" : ";") +
             "C:\\Users\\J\xC3\xBCrgen.Gro\xC3\x9Fmann\\Documents\\Projekte\\P" + number + "\\Zeichnungen\\plan.mvd";
  }
  files += ";C:\\Drawings\\house.mvd";
  ProgramResult r =
      RunHost(dir, {"--pages=" + kPages, kWelcome, "send TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg",
                    "send TCefV8HandlerWelcomeDialog.FillRecentFilesList \"" + files + "\" b:false",
                    "js const items = [...document.querySelectorAll('#recent-files li[data-file]')];"
                    " const shown = items.map((li) => li.querySelector('.file-folder').textContent + '|' +"
                    "   li.querySelector('.file-name').textContent);"
                    " console.log('entries', items.length, 'different', new Set(shown).size,"
                    "   'labelled', items.every((li) => li.getAttribute('aria-label') === li.dataset.file"
                    "     && li.title === li.dataset.file));"
                    " console.log('first', shown[0], 'last', shown[items.length - 1]);"
                    " welcomeDlgEvents.OnBtnNewFileClick()",
                    "wait 1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ExpectInOrder(r.out,
                {"console log: entries 31 different 31 labelled true\n",
                 "console log: first C:\\\xE2\x80\xA6\\P01\\Zeichnungen|plan.mvd last C:\\Drawings|house.mvd\n"});
}

// The weakest contrast of the texts the selectors name against what is behind them (WCAG's ratio),
// and whether the page shows dark; logged by the page, with an event when done.
const std::string kLegibility =
    "js (() => { const rgb = (c) => (c.match(/[\\d.]+/g) || []).map(Number);"
    " const lum = (c) => { const [r, g, b] = rgb(c).slice(0, 3).map((v) => { v /= 255;"
    "   return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); }); return 0.2126 * r + 0.7152 * g + "
    "0.0722 * b; };"
    " const behind = (e) => { for (; e; e = e.parentElement) { const c = getComputedStyle(e).backgroundColor;"
    "   const a = rgb(c); if (a.length === 3 || a[3] >= 0.5) return c; } return 'rgb(255, 255, 255)'; };"
    " let worst = 99; for (const e of document.querySelectorAll(SELECTORS)) { if (!e.offsetWidth) continue;"
    "   const l1 = lum(getComputedStyle(e).color), l2 = lum(behind(e));"
    "   worst = Math.min(worst, (Math.max(l1, l2) + 0.05) / (Math.min(l1, l2) + 0.05)); }"
    " console.log('dark', lum(behind(document.body)) < 0.2, 'contrast', worst >= 4.5 ? 'legible' : worst.toFixed(2));"
    " EVENT(); })()";

std::string Legibility(const std::string& selectors, const std::string& event) {
  std::string js = kLegibility;
  js.replace(js.find("SELECTORS"), 9, "'" + selectors + "'");
  js.replace(js.find("EVENT"), 5, event);
  return js;
}

// Both pages follow the desktop's light or dark preference, their texts legible in both.
TEST(SamplePages, FollowTheDesktopsLightOrDarkPreference) {
  for (const char* theme : {"Adwaita", "Adwaita:dark"}) {
    TempDir dir;
    const bool dark = std::string(theme).ends_with(":dark");
    ProgramResult welcome =
        RunHost(dir,
                Welcome({Legibility("h1, .content-head p, .panel-title, .file-name, .file-folder, .preview-message",
                                    "welcomeDlgEvents.OnBtnNewFileClick"),
                         "wait 1"}),
                "cad_host", {{"GTK_THEME", theme}});
    EXPECT_EQ(welcome.exitCode, 0) << welcome.err;
    EXPECT_TRUE(Has(welcome.out, std::string("console log: dark ") + (dark ? "true" : "false") + " contrast legible\n"))
        << theme << "\n"
        << welcome.out;
    ProgramResult viewer = RunHost(
        dir,
        {"--pages=" + kPages, "viewer/index.html", "send TCefV8HandlerThreeJsFrame.InitEventListenersThreeJsFrm",
         Legibility("#toolbar button, #status", "ThreeJsViewerDlgEvents.OnRefreshSceneClick"), "wait 1"},
        "cad_host", {{"GTK_THEME", theme}});
    EXPECT_EQ(viewer.exitCode, 0) << viewer.err;
    EXPECT_TRUE(Has(viewer.out, "contrast legible\n")) << theme << "\n" << viewer.out;
  }
}

// ---- The 3D viewer ----

const std::string kViewer = "viewer/index.html";
const std::string kBind = "send TCefV8HandlerThreeJsFrame.InitEventListenersThreeJsFrm";
const std::string kEvent = "event ICefNativeEventsThreeJsFrame.";

// Two boxes as three.js JSON: "left" (address 11) at x = -2 and "right" (address 22) at x = 2.
const std::string kTwoBoxes =
    R"({"metadata":{"version":4.5,"type":"Object","generator":"test"},)"
    R"("geometries":[{"uuid":"g1","type":"BoxBufferGeometry","width":2,"height":2,"depth":2}],)"
    R"("materials":[{"uuid":"m1","type":"MeshStandardMaterial","color":8947848}],)"
    R"("object":{"uuid":"root","type":"Group","children":[)"
    R"({"uuid":"left-box","type":"Mesh","name":"left","geometry":"g1","material":"m1",)"
    R"("matrix":[1,0,0,0,0,1,0,0,0,0,1,0,-2,0,0,1],"userData":{"Addr":11}},)"
    R"({"uuid":"right-box","type":"Mesh","name":"right","geometry":"g1","material":"m1",)"
    R"("matrix":[1,0,0,0,0,1,0,0,0,0,1,0,2,0,0,1],"userData":{"Addr":22}}]}})";

std::string Send(const std::string& function, const std::string& entries) {
  return "send TCefV8HandlerThreeJsFrame." + function + (entries.empty() ? "" : " " + entries);
}

TEST(ViewerPage, ScenesOfEveryKindLoadAndOneThatCannotBeReadShowsAMessage) {
  TempDir dir;
  const std::string asciiStl =
      "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid "
      "t\n";
  ProgramResult r = RunHost(
      dir,
      {"--pages=" + kPages, kViewer, kBind,
       Send("loadSceneFromBinaryData", "bin:@" + kPages + "/viewer/cube.stl stl b:true"),
       Send("loadSceneFromBinaryData", "bin:@" + kPages + "/viewer/scenes/house.glb glb b:true"),
       Send("loadSceneFromDisk", "scenes/house.obj b:true"), Send("loadSceneFromDisk", "scenes/house.gltf b:false"),
       Send("loadSceneFromFileString", Word(asciiStl) + " stl b:true"),
       Send("loadSceneFromJson", Word(kTwoBoxes) + " b:true"),
       Send("loadSceneFromFileString", "\"no model at all\" stl b:true"),
       Send("loadSceneFromBinaryData", "bin:16 xyz b:true"),
       "js viewer.pending.then(() => console.log('message:',"
       " document.getElementById('message').textContent.trim(), 'shown:',"
       " !document.getElementById('message').hidden, 'kept:', viewer.content.getObjectByName('left') ? 'left' :"
       " 'none'))",
       // Queued after the check: its event says the page has done all of the above.
       Send("requestSceneImage", ""), "wait 1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ExpectInOrder(r.out, {"console log: scene: 1 meshes, 12 triangles", "console log: scene: 6 meshes, 68 triangles",
                        "console log: scene: 6 meshes, 68 triangles", "console log: scene: 6 meshes, 68 triangles",
                        "console log: scene: 1 meshes, 1 triangles", "console log: scene: 2 meshes, 24 triangles"});
  EXPECT_TRUE(Has(r.out, "console log: message: Cannot show the scene")) << r.out;
  EXPECT_TRUE(Has(r.out, "shown: true kept: left\n")) << "a scene that cannot be read replaces nothing\n" << r.out;
  // Each failure reaches the application's log too, saying what failed.
  size_t errors = 0;
  for (size_t at = r.out.find("console error: "); at != std::string::npos; at = r.out.find("console error: ", at + 1))
    ++errors;
  EXPECT_EQ(errors, 2u) << r.out;
  ExpectInOrder(r.out, {"console error: Cannot show the scene: ", "console error: Cannot show the scene: "});
}

// Clicking an object selects the one under the pointer, with Ctrl it is added; a drag of the gizmo
// on the object selected last moves it and reports its new matrix, Ctrl+Z takes the move back, and
// a drag on an arrow that points at the eye orbits.
TEST(ViewerPage, AClickSelectsTheObjectUnderThePointerAndTheGizmoMovesIt) {
  TempDir dir;
  ProgramResult r = RunHost(
      dir, {"--pages=" + kPages, kViewer, kBind, Send("loadSceneFromJson", Word(kTwoBoxes) + " b:false"),
            Send("updateCamera", "d:0 d:0 d:14 d:0 d:0 d:0"), Send("requestSceneImage", ""), "wait 1",
            "click canvas @0.5,0.15",  // nothing there
            "click canvas @0.36,0.5", "wait 1", "ctrl+click canvas @0.64,0.5", "wait 1",
            "drag canvas @0.647,0.36 @0.647,0.25", "wait 1",  // the gizmo's y arrow
            "js console.log('right at', viewer.content.getObjectByName('right').position.toArray().join())",
            "ctrl+key Z", "wait 1", "ctrl+key Z",
            "js console.log('right back at', viewer.content.getObjectByName('right').position.toArray().join())",
            // Its z arrow points at the eye: a drag there is an orbit.
            "drag canvas @0.64,0.5 @0.3,0.3",
            "js console.log('after the orbit right at', viewer.content.getObjectByName('right').position.toArray()"
            ".join(), 'camera moved', viewer.camera.position.z < 13.9)"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ExpectInOrder(r.out,
                {kEvent + "OnSceneImageReady(", kEvent + "OnEntitySelected(string \"left-box\", int 11, bool false)",
                 kEvent + "OnEntitySelected(string \"right-box\", int 22, bool true)",
                 kEvent + "OnEntityTransformed(string \"right-box\", int 22, string \"[1,0,0,0,0,1,0,0,0,0,1,0,2,"});
  EXPECT_TRUE(Has(r.out, "console log: right at ")) << r.out;
  EXPECT_FALSE(Has(r.out, "console log: right at 2,0,0\n")) << "the drag did not move the object\n" << r.out;
  // Ctrl+Z takes the move back and says so; there is nothing more to take back.
  ExpectInOrder(
      r.out,
      {"> ctrl+key Z\n",
       kEvent + "OnEntityTransformed(string \"right-box\", int 22, string \"[1,0,0,0,0,1,0,0,0,0,1,0,2,0,0,1]\")",
       "> ctrl+key Z\n", "console log: right back at 2,0,0\n",
       "console log: after the orbit right at 2,0,0 camera moved true\n"});
  EXPECT_EQ(testing_support::CountOf(r.out, "OnEntityTransformed("), 2u) << r.out;
}

// A Z-up model (as CAD systems write them) stands on the floor with "up": "z"; the application's
// camera and the keyboard's moves are in the model's axes.
TEST(ViewerPage, AZUpModelStandsOnTheFloor) {
  TempDir dir;
  // A post four units high along z.
  const std::string post =
      R"({"metadata":{"version":4.5,"type":"Object","generator":"test"},)"
      R"("geometries":[{"uuid":"g","type":"BoxBufferGeometry","width":1,"height":1,"depth":4}],)"
      R"("materials":[{"uuid":"m","type":"MeshStandardMaterial","color":8947848}],)"
      R"("object":{"uuid":"post","type":"Mesh","name":"post","geometry":"g","material":"m","userData":{"Addr":7}}})";
  const std::string height =
      "js (() => { const b = new THREE.Box3().setFromObject(viewer.content);"
      " console.log('height ' + (b.max.y - b.min.y)); })()";
  // The scene work is queued behind the load: a picture of the view says it is done.
  const std::string done = Send("requestSceneImage", "");
  ProgramResult r = RunHost(dir, {"--pages=" + kPages,
                                  kViewer,
                                  kBind,
                                  Send("loadSceneFromJson", Word(post) + " b:true"),
                                  done,
                                  "wait 1",
                                  height,
                                  Send("setConfiguration", Word(R"({"up":"z"})")),
                                  done,
                                  "wait 1",
                                  height,
                                  Send("updateCamera", "d:0 d:-20 d:2 d:0 d:0 d:2"),
                                  done,
                                  "wait 1",
                                  "js console.log('camera ' + viewer.camera.position.toArray().map(Math.round).join())",
                                  Send("setConfiguration", Word(R"({"up":"x"})")),
                                  "click canvas @0.5,0.1",
                                  "key Right",
                                  "key Enter",
                                  "shift+key Up",
                                  "wait 2"});
  EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
  ExpectInOrder(r.out, {"console log: height 1\n", "console log: height 4\n",
                        // Model (0, -20, 2): in front of the post, at its middle's height.
                        "console log: camera 0,2,20\n", "console error: Cannot apply the view options: the up option",
                        kEvent + "OnEntitySelected(string \"post\", int 7, bool false)",
                        // Up on the screen is the model's z.
                        kEvent + "OnEntityTransformed(string \"post\", int 7, string \"[1,0,0,0,0,1,0,0,0,0,1,0,0,"});
  const std::size_t moved = r.out.find("OnEntityTransformed(");
  ASSERT_NE(moved, std::string::npos);
  const std::string matrix = r.out.substr(moved, r.out.find('\n', moved) - moved);
  // x and y stay 0, z grows.
  EXPECT_NE(matrix.find("0,0,0,0,1,0,0,0,0,1,0,0,0,0.1"), std::string::npos) << matrix;
}

// Broken models: an OBJ face that names a vertex the file lacks is refused, an STL's facets with
// a corner that is no number are left out (they could be neither drawn nor framed), a GLB cut short
// is refused; each says why, and the view goes on.
TEST(ViewerPage, BrokenModelsAreRefusedOrMended) {
  TempDir dir;
  testing_support::WriteText(dir / "bad.obj", "v 0 0 0\nv 1 0 0\nf 1 2 9\n");
  std::string stl(80, '\0');
  const uint32_t count = 3;
  stl.append(reinterpret_cast<const char*>(&count), 4);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (float odd : {0.0f, nan, inf}) {
    const float facet[12] = {0, 0, 1, odd, 0, 0, 1, 0, 0, 0, 1, 0};
    stl.append(reinterpret_cast<const char*>(facet), sizeof facet);
    stl.append(2, '\0');
  }
  testing_support::WriteText(dir / "odd.stl", stl);
  std::string glb = testing_support::ReadText(kPages + "/viewer/scenes/house.glb");
  testing_support::WriteText(dir / "short.glb", glb.substr(0, glb.size() / 2));
  ProgramResult r = RunHost(dir, {"--pages=" + kPages, kViewer, kBind,
                                  Send("loadSceneFromDisk", Word((dir / "bad.obj").string()) + " b:true"),
                                  Send("loadSceneFromDisk", Word((dir / "odd.stl").string()) + " b:true"),
                                  Send("loadSceneFromDisk", Word((dir / "short.glb").string()) + " b:true"),
                                  Send("requestSceneImage", ""), "wait 1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ExpectInOrder(r.out, {"console error: Cannot show the scene bad.obj: not an OBJ file (a face or line names a "
                        "vertex the file does not have)",
                        "console log: scene: 1 meshes, 1 triangles\n",
                        "console error: Cannot show the scene short.glb: not a readable GLB file",
                        kEvent + "OnSceneImageReady("});
  EXPECT_FALSE(Has(r.out, "NaN")) << r.out;
}

// A binary STL of a flat plate of n by n squares (two triangles each) in the x-y plane.
void WritePlateStl(const fs::path& path, int n) {
  std::ofstream out(path, std::ios::binary);
  const uint32_t triangles = 2u * n * n;
  out.write(std::string(80, '\0').data(), 80);
  out.write(reinterpret_cast<const char*>(&triangles), 4);
  std::vector<char> record(50, 0);
  auto facet = [&](const float(&corners)[9]) {
    std::memcpy(record.data() + 12, corners, sizeof corners);
    out.write(record.data(), 50);
  };
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const float x = float(i), y = float(j);
      facet({x, y, 0, x + 1, y, 0, x + 1, y + 1, 0});
      facet({x, y, 0, x + 1, y + 1, 0, x, y + 1, 0});
    }
  }
}

// A big model is read off the page's thread: the page answers the application while it loads and
// shows that it does, with the scene before it still shown; once the model is drawn the status says
// so, and a click picks it. From bytes sent, and from the disk.
TEST(ViewerPage, ABigModelIsReadWhileThePageAnswers) {
  TempDir dir;
  const fs::path sent = dir / "sent.stl", onDisk = dir / "plate.stl";
  WritePlateStl(sent, 500);
  WritePlateStl(onDisk, 400);
  const std::string probe =
      "js console.log('while loading: indicator', !document.getElementById('loading').hidden, 'shown',"
      " MorviaModels.triangleCount(viewer.content))";
  const std::string status = "js console.log('status:', document.getElementById('status').textContent)";
  ProgramResult r = RunHost(dir, {"--pages=" + kPages, "--timeout=60000", kViewer, kBind,
                                  Send("loadSceneFromBinaryData", "bin:@" + sent.string() + " stl b:true"), probe,
                                  "expect scene: 1 meshes, 500000 triangles", status, "click canvas @0.5,0.5", "wait 1",
                                  Send("loadSceneFromDisk", Word(onDisk.string()) + " b:true"), probe,
                                  "expect scene: 1 meshes, 320000 triangles", status});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ExpectInOrder(r.out,
                {"console log: while loading: indicator true shown 0\n",
                 "console log: scene: 1 meshes, 500000 triangles\n", "console log: status: 1 mesh, 500000 triangles",
                 "int 1, bool false)\n", "console log: while loading: indicator true shown 500000\n",
                 "console log: scene: 1 meshes, 320000 triangles\n", "console log: status: plate.stl"});
  EXPECT_TRUE(Has(r.out, kEvent + "OnEntitySelected(string \"")) << r.out;
  EXPECT_FALSE(Has(r.out, "console error")) << r.out;
}

// A three.js JSON scene of `count` box parts "p0", "p1", ... (Addr 1, 2, ...) on a square grid one
// unit apart in the x-y plane, part i at (i % columns - columns / 2, i / columns - columns / 2), in
// three sizes and four colours.
std::string AssemblyJson(int count, int columns) {
  std::string json = R"({"metadata":{"version":4.5,"type":"Object","generator":"test"},"geometries":[)"
                     R"({"uuid":"g0","type":"BoxGeometry","width":0.8,"height":0.8,"depth":0.8},)"
                     R"({"uuid":"g1","type":"BoxGeometry","width":0.6,"height":0.6,"depth":0.6},)"
                     R"({"uuid":"g2","type":"BoxGeometry","width":0.5,"height":0.5,"depth":0.5}],"materials":[)"
                     R"({"uuid":"m0","type":"MeshStandardMaterial","color":8952234},)"
                     R"({"uuid":"m1","type":"MeshStandardMaterial","color":11176038},)"
                     R"({"uuid":"m2","type":"MeshStandardMaterial","color":6728328},)"
                     R"({"uuid":"m3","type":"MeshStandardMaterial","color":10057659}],)"
                     R"("object":{"uuid":"root","type":"Group","children":[)";
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    json += i ? "," : "";
    json += R"({"uuid":"u)" + n + R"(","type":"Mesh","name":"p)" + n;
    json += R"(","geometry":"g)" + std::to_string(i % 3) + R"(","material":"m)" + std::to_string(i % 4);
    json += R"(","matrix":[1,0,0,0,0,1,0,0,0,0,1,0,)" + std::to_string(i % columns - columns / 2) + ",";
    json += std::to_string(i / columns - columns / 2) + R"(,0,1],"userData":{"Addr":)" + std::to_string(i + 1) + "}}";
  }
  return json + "]}}";
}

// An assembly of many parts is drawn in a few draw calls, and every part stays a part: a click
// picks it, a highlight tints it, a move moves it and hiding hides it, each in the picture.
TEST(ViewerPage, ABigAssemblyIsDrawnInAFewCallsAndEachPartStaysAPart) {
  TempDir dir;
  const int columns = 50;
  const fs::path scene = dir / "assembly.json";
  testing_support::WriteText(scene, AssemblyJson(2500, columns));
  // Looking straight at part 1275 (at the origin) from 6 units; part 1276 is one unit to its right.
  const std::string snapshot = "snapshot " + (dir / "view.png").string();
  ProgramResult r = RunHost(dir, {"--pages=" + kPages,
                                  "--timeout=60000",
                                  kViewer,
                                  kBind,
                                  Send("setConfiguration", Word(R"({"grid":false,"axes":false})")),
                                  Send("loadSceneFromDisk", Word(scene.string()) + " b:false"),
                                  "expect console log: scene: 2500 meshes",
                                  Send("updateCamera", "d:0 d:0 d:6 d:0 d:0 d:0"),
                                  Send("requestSceneImage", ""),
                                  "wait 1",
                                  "js renderNow(); console.log('draw calls', viewer.renderer.info.render.calls)",
                                  "click canvas @0.5,0.5",
                                  "wait 1",
                                  "key Escape",
                                  Send("highlightEntitiesByName", "list:p1276"),
                                  Send("requestSceneImage", ""),
                                  "wait 1",
                                  snapshot + ".1",
                                  Send("updateSceneObject", Word(R"({"name":"p1276","position":[0,-30,0]})")),
                                  Send("setVisibilityByName", "list:p1275 b:false b:false"),
                                  Send("requestSceneImage", ""),
                                  "wait 1",
                                  snapshot + ".2"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ExpectInOrder(r.out, {"console log: scene: 2500 meshes, 30000 triangles\n", "console log: draw calls ",
                        kEvent + "OnEntitySelected(string \"u1275\", int 1276, bool false)"});
  const size_t calls = r.out.find("console log: draw calls ");
  ASSERT_NE(calls, std::string::npos) << r.out;
  EXPECT_LE(std::stoi(r.out.substr(calls + 24)), 10) << "2500 parts of one look";
  // The pixel at the middle of a part: the view's centre, and one unit to the right at 6 units
  // (40 degrees of view up and down, 768 pixels: 768 / 2 / (6 tan 20 degrees) = 176 pixels).
  struct Rgb {
    int r, g, b;
  };
  auto at = [](const fs::path& file, unsigned x, unsigned y) {
    unsigned width = 0, height = 0;
    std::vector<uint32_t> pixels = ReadPng(file, width, height);
    if (pixels.empty() || x >= width || y >= height) return Rgb{-1, -1, -1};
    const uint32_t p = pixels[y * width + x];
    return Rgb{int(p & 0xff), int((p >> 8) & 0xff), int((p >> 16) & 0xff)};
  };
  const Rgb centre1 = at(dir / "view.png.1", 512, 384), right1 = at(dir / "view.png.1", 688, 384);
  const Rgb centre2 = at(dir / "view.png.2", 512, 384), right2 = at(dir / "view.png.2", 688, 384);
  auto background = [](Rgb c) { return c.r > 225 && c.g > 225 && c.b > 225; };
  // Part 1275 is grey-blue (0x8899aa), part 1276 brown (0xaa8866) until it is highlighted blue.
  EXPECT_FALSE(background(centre1)) << centre1.r << "," << centre1.g << "," << centre1.b;
  EXPECT_GT(right1.b, right1.r + 40) << "highlighted: " << right1.r << "," << right1.g << "," << right1.b;
  EXPECT_TRUE(background(right2)) << "moved away: " << right2.r << "," << right2.g << "," << right2.b;
  EXPECT_TRUE(background(centre2)) << "hidden: " << centre2.r << "," << centre2.g << "," << centre2.b;
}

std::string Base64(const std::string& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t v = 0;
    for (size_t k = 0; k < 3; ++k) v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0);
    for (size_t k = 0; k < 4; ++k) out += k <= n ? digits[(v >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

// A glTF square of two by two units facing +z, its picture a 2 x 2 checker: green at the top left
// and the bottom right, red at the others (the file's data and picture inside it, as data: URLs).
std::string CheckerGltf() {
  const uint8_t green[3] = {0, 160, 0}, red[3] = {255, 0, 0};
  std::vector<uint8_t> pixels;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) pixels.insert(pixels.end(), (x + y) % 2 ? red : green, ((x + y) % 2 ? red : green) + 3);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 2;
  image.height = 2;
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::string png(size, '\0');
  png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr);
  const float corners[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, uv[8] = {0, 1, 1, 1, 1, 0, 0, 0};
  const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
  std::string data(reinterpret_cast<const char*>(corners), sizeof corners);
  data.append(reinterpret_cast<const char*>(uv), sizeof uv);
  data.append(reinterpret_cast<const char*>(triangles), sizeof triangles);
  return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)"
         R"("nodes":[{"name":"checker","mesh":0,"extras":{"Addr":5}}],)"
         R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1},"indices":2,"material":0}]}],)"
         R"("materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0},"metallicFactor":0}}],)"
         R"("textures":[{"source":0,"sampler":0}],"samplers":[{"magFilter":9728,"minFilter":9728}],)"
         R"("images":[{"uri":"data:image/png;base64,)" +
         Base64(png) + R"("}],"buffers":[{"byteLength":92,"uri":"data:application/octet-stream;base64,)" +
         Base64(data) +
         R"("}],"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":48},{"buffer":0,"byteOffset":48,)"
         R"("byteLength":32},{"buffer":0,"byteOffset":80,"byteLength":12}],"accessors":[{"bufferView":0,)"
         R"("componentType":5126,"count":4,"type":"VEC3","min":[-1,-1,0],"max":[1,1,0]},{"bufferView":1,)"
         R"("componentType":5126,"count":4,"type":"VEC2"},{"bufferView":2,"componentType":5123,"count":6,)"
         R"("type":"SCALAR"}]})";
}

// A glTF model's pictures are read with it (in the worker, decoded on the page) and drawn where
// they belong; a scene replaced gives its pictures' graphics memory back.
TEST(ViewerPage, AModelsPicturesAreDrawnOnIt) {
  TempDir dir;
  const fs::path model = dir / "checker.gltf";
  testing_support::WriteText(model, CheckerGltf());
  const fs::path picture = dir / "view.png";
  const std::string textures = "js console.log('textures', viewer.renderer.info.memory.textures)";
  const std::string load = Send("loadSceneFromDisk", Word(model.string()) + " b:false");
  ProgramResult r = RunHost(
      dir, {"--pages=" + kPages, kViewer, kBind, Send("setConfiguration", Word(R"({"grid":false,"axes":false})")), load,
            Send("updateCamera", "d:0 d:0 d:4 d:0 d:0 d:0"), Send("requestSceneImage", ""), "wait 1",
            "snapshot " + picture.string(), textures,
            // Shown again twice: each scene replaced gives its picture back.
            load, load, Send("requestSceneImage", ""), "wait 1", textures});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "console log: scene: 1 meshes, 2 triangles\n")) << r.out;
  const size_t first = r.out.find("console log: textures "), last = r.out.rfind("console log: textures ");
  ASSERT_NE(first, last) << r.out;
  EXPECT_EQ(r.out.substr(first, r.out.find('\n', first) - first), r.out.substr(last, r.out.find('\n', last) - last));
  EXPECT_FALSE(Has(r.out, "console error")) << r.out;
  unsigned width = 0, height = 0;
  std::vector<uint32_t> pixels = ReadPng(picture, width, height);
  ASSERT_EQ(pixels.size(), size_t(width) * height);
  // The square spans 2 / (2 * 4 tan 20 degrees) of the view's height around its centre: its
  // quarters' middles are 132 pixels from the centre (768 pixels high).
  auto at = [&](int dx, int dy) {
    const uint32_t p = pixels[(height / 2 + dy) * width + width / 2 + dx];
    return std::vector<int>{int(p & 0xff), int((p >> 8) & 0xff), int((p >> 16) & 0xff)};
  };
  auto isGreen = [](const std::vector<int>& c) { return c[1] > c[0] + 60 && c[1] > c[2] + 60; };
  auto isRed = [](const std::vector<int>& c) { return c[0] > c[1] + 60 && c[0] > c[2] + 60; };
  EXPECT_TRUE(isGreen(at(-132, -132))) << "top left";
  EXPECT_TRUE(isRed(at(132, -132))) << "top right";
  EXPECT_TRUE(isRed(at(-132, 132))) << "bottom left";
  EXPECT_TRUE(isGreen(at(132, 132))) << "bottom right";
}

// The pictures of the view are PNGs of the view's size, or a thumbnail, and show the scene.
TEST(ViewerPage, SceneImagesArePngsOfTheView) {
  TempDir dir;
  const fs::path full = dir / "full.png", thumb = dir / "thumb.png";
  ProgramResult r =
      RunHost(dir, {"--pages=" + kPages, kViewer, kBind,
                    Send("loadSceneFromBinaryData", "bin:@" + kPages + "/viewer/scenes/house.glb glb b:true"),
                    Send("requestSceneImage", ""), "wait 1", "save " + full.string(),
                    Send("saveSceneAsImage", "b:true"), "wait 1", "save " + thumb.string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.out, kEvent + "OnSceneImageReady(string \"data:image/png;base64,")) << r.out;
  EXPECT_TRUE(Has(r.out, kEvent + "OnViewSavedAsDataUrl(string \"data:image/png;base64,")) << r.out;
  EXPECT_TRUE(Has(r.out, "characters), bool true)\n")) << r.out;
  struct Case {
    fs::path file;
    unsigned width, height;
  };
  for (const Case& c : {Case{full, 1024, 768}, Case{thumb, 256, 192}}) {
    unsigned width = 0, height = 0;
    std::vector<uint32_t> pixels = ReadPng(c.file, width, height);
    ASSERT_FALSE(pixels.empty()) << c.file;
    EXPECT_EQ(width, c.width) << c.file;
    EXPECT_EQ(height, c.height) << c.file;
    const size_t distinct = [&] {
      std::vector<uint32_t> sorted = pixels;
      std::sort(sorted.begin(), sorted.end());
      return static_cast<size_t>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
    }();
    EXPECT_GT(distinct, 20u) << c.file << " is not a picture of a lit scene";
  }
}

// The toolbar, the options panel and F12 raise their events; the host's own configuration does not.
TEST(ViewerPage, ToolbarOptionsAndKeysRaiseTheirEvents) {
  TempDir dir;
  ProgramResult r =
      RunHost(dir, {"--pages=" + kPages, kViewer, kBind, Send("loadSceneFromJson", Word(kTwoBoxes) + " b:true"),
                    Send("setConfiguration", Word(R"({"background":"#203040","grid":true,"axes":false})")),
                    "click #btn-refresh", "click #btn-save", "click #btn-options", "click #opt-axes",
                    "click #opt-reset", "click canvas @0.5,0.1", "key F12", "wait 5"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ExpectInOrder(
      r.out,
      {kEvent + "OnRefreshSceneClick()", kEvent + "OnSaveSceneClick(string \"{\\\"metadata\\\":",
       kEvent + "OnOptionsChanged(string \"{\\\"background\\\":\\\"#203040\\\",\\\"grid\\\":true,\\\"axes\\\":true",
       kEvent + "OnOptionsChanged(string \"{\\\"background\\\":", kEvent + "OnToggleDevTools()"});
  EXPECT_FALSE(Has(r.out, "console error")) << r.out;
}

// Everything has a keyboard way: Tab reaches the colour field of the options (the engine leaves it
// out) both ways, the view shows a ring when it has the focus, its arrows step through the parts (the status
// line names the one the keyboard is on) and Enter selects it, with Ctrl it is added; Shift with
// the arrows moves the part selected last.
TEST(ViewerPage, EveryActionHasAKeyboardWay) {
  TempDir dir;
  const std::string status = "console.log('status: ' + document.getElementById('status').textContent)";
  ProgramResult r =
      RunHost(dir, {"--pages=" + kPages,
                    kViewer,
                    kBind,
                    Send("loadSceneFromJson", Word(kTwoBoxes) + " b:true"),
                    "js document.addEventListener('focusin', (e) => console.log('focusin ' + e.target.id))",
                    "click #btn-options",
                    "key Tab",
                    "key Tab",
                    "shift+key Tab",
                    "key Tab",
                    "key Tab",
                    "key Tab",
                    "key Tab",
                    "js console.log('ring: ' + document.getElementById('view').matches(':focus-visible'))",
                    "key Right",
                    "key Right",
                    "js " + status,
                    "key Enter",
                    "wait 1",
                    "key Left",
                    "ctrl+key Enter",
                    "wait 1",
                    "key End",
                    "js " + status,
                    "shift+key Right",
                    "shift+key PageUp",
                    "wait 2"});
  EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
  // Past the panel's last control the focus comes back to the page's first: the view.
  ExpectInOrder(
      r.out,
      {"console log: focusin btn-options\n", "console log: focusin opt-background\n", "console log: focusin opt-grid\n",
       "console log: focusin opt-background\n", "console log: focusin opt-reset\n", "focus: out of the page forward",
       "console log: focusin view\n", "console log: ring: true\n", "console log: status: ",
       "Part 2 of 2: right (Enter selects)\n", kEvent + "OnEntitySelected(string \"right-box\", int 22, bool false)",
       kEvent + "OnEntitySelected(string \"left-box\", int 11, bool true)", "Part 2 of 2: right (Enter selects)\n",
       // The part selected last moves, a twentieth of the scene's size a step (its sphere's radius is
       // about 3.3): right, then along z.
       kEvent + "OnEntityTransformed(string \"left-box\", int 11, string \"[1,0,0,0,0,1,0,0,0,0,1,0,-1.834",
       ",0,0,1]\")\n",
       kEvent + "OnEntityTransformed(string \"left-box\", int 11, string \"[1,0,0,0,0,1,0,0,0,0,1,0,-1.834",
       ",0,-0.16"});
}

// Every page function the host reaches does what it says, seen in the scene's state.
TEST(ViewerPage, TheHostsMessagesReachEveryPageFunction) {
  TempDir dir;
  const std::string state =
      "js viewer.pending.then(() => { const c = viewer.content, l = c.getObjectByName('left'),"
      " rt = c.getObjectByName('right'); console.log('state', l.visible, rt.visible, l.position.toArray().join(','),"
      " '#' + l.material.color.getHexString(), viewer.camera.position.toArray().map(v => v.toFixed(1)).join(',')) })";
  ProgramResult r =
      RunHost(dir, {"--pages=" + kPages,
                    kViewer,
                    kBind,
                    Send("showLoadingProgress", ""),
                    "js console.log('loading', !document.getElementById('loading').hidden)",
                    Send("loadSceneFromJson", Word(kTwoBoxes) + " b:true"),
                    "js viewer.pending.then(() => console.log('loading', !document.getElementById('loading').hidden))",
                    Send("setDefaultConfiguration", Word(R"({"background":"#ffffff","grid":false,"axes":true})")),
                    Send("updateSceneObject", Word(R"({"name":"left","position":[-3,1,0]})")),
                    Send("updateObjectMaterial", "i:11 i:16711680"),
                    Send("setVisibilityByName", "list:left b:false b:false"),
                    Send("highlightEntitiesByName", "list:right"),
                    Send("zoomToEntitiesByName", "list:right"),
                    Send("updateCamera", "d:1 d:2 d:30 d:0 d:0 d:0"),
                    state,
                    Send("updateCameraView", "d:0 d:1 d:0"),
                    Send("setVisibilityByName", "list:left b:true b:true"),
                    state,
                    Send("requestSceneImage", ""),
                    "wait 1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ExpectInOrder(r.out, {"console log: loading true", "console log: loading false",
                        "console log: state false true -3,1,0 #ff0000 1.0,2.0,30.0",
                        "console log: state true false -3,1,0 #ff0000"});
  for (const char* call : {"setDefaultConfiguration(", "updateSceneObject(", "updateObjectMaterial(11, 16711680)",
                           "setVisibilityByName([\"left\"], false, false)", "highlightEntitiesByName([\"right\"])",
                           "zoomToEntitiesByName([\"right\"])", "updateCamera(1, 2, 30, 0, 0, 0)",
                           "updateCameraView({\"x\":0,\"y\":1,\"z\":0})"})
    EXPECT_TRUE(Has(r.out, std::string("console log: ") + call)) << call << "\n" << r.out;
  EXPECT_FALSE(Has(r.out, "console error")) << r.out;
}

// ---- Both pages in the user's language ----

// Gathers what a page shows a user, each time `gather()` runs: every text (its frames' and its
// templates' too, whether shown yet or not), title, aria-label, alternative text and placeholder,
// blanks folded, the viewer's status line in its parts; and the documents' <html lang>.
// `gatherWhen(ready, done)` gathers once the page says it is `ready()`, then calls `done`.
const std::string kGatherTexts = R"(js window.gathered = []; window.languages = new Set();
window.gather = () => {
  const add = (text) => {
    for (const part of text.replace(/\s+/g, ' ').split(' · ')) if (part.trim()) gathered.push(part.trim());
  };
  const visit = (root) => {
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT);
    for (let node = walker.currentNode; node; node = walker.nextNode()) {
      if (node.nodeType === Node.TEXT_NODE) {
        if (!node.parentElement || !node.parentElement.closest('script, style')) add(node.data);
        continue;
      }
      if (node.nodeType !== Node.ELEMENT_NODE) continue;
      if (node.localName === 'html') languages.add(node.lang);
      for (const name of ['title', 'aria-label', 'alt', 'placeholder'])
        if (node.hasAttribute(name)) add(node.getAttribute(name));
      if (node.localName === 'template') visit(node.content);
      if (node.localName === 'iframe' && node.contentDocument) visit(node.contentDocument.documentElement);
    }
  };
  visit(document.documentElement);
};
window.gatherWhen = (ready, done) => (function poll() {
  if (!ready()) return setTimeout(poll, 20);
  gather();
  done();
})();)";

// What the page gathered: "texts LANGUAGES COUNT JSON".
const std::string kReportTexts =
    "console.log('texts', [...languages].join(), gathered.length, JSON.stringify(gathered));";

// Compares, text by text, what the German page gathered with what the English one did (`english`):
// each must be the German of the English text's key in the tables (with "{name}" as any part, the
// parts alike in turn), or the same in both and one of the host's `names` (in a text's parts:
// anything no English text of the tables matches, a number, a name). Logs each text that is not,
// then "compared LANGUAGES: COUNT texts, N not German".
const std::string kCompareTexts = R"(
  const en = MorviaTexts.table('en'), de = MorviaTexts.table('de'), keys = Object.keys(en);
  const pattern = (text) => new RegExp('^' + text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')
    .replace(/\\\{(\w+)\\\}/g, '(?<$1>[^]+?)') + '$');
  const enPatterns = new Map(keys.map((key) => [key, pattern(en[key])]));
  const dePatterns = new Map(keys.filter((key) => key in de).map((key) => [key, pattern(de[key])]));
  const fromTable = (text) => keys.some((key) => enPatterns.get(key).test(text));
  const alike = (e, d) => {
    for (const key of keys) {
      const me = enPatterns.get(key).exec(e), md = dePatterns.has(key) && dePatterns.get(key).exec(d);
      if (me && md && Object.keys(me.groups || {}).every((name) => alike(me.groups[name], md.groups[name])))
        return true;
    }
    return e === d && !fromTable(e);
  };
  const wrong = english.length === gathered.length ? [] : [`${english.length} texts in English`];
  english.forEach((e, i) => {
    const d = gathered[i] === undefined ? '(none)' : gathered[i];
    if (e === d ? !names.includes(e) : !alike(e, d)) wrong.push(`${e} | ${d}`);
  });
  for (const text of wrong) console.log('not German:', text);
  console.log(`compared ${[...languages].join()}: ${gathered.length} texts, ${wrong.length} not German`);
)";

// Both pages speak the language the host runs in (--lang, the page's navigator.language) from the
// tables in common/texts/: in German every text is the German table's, its failures too, and
// nothing is left in English; a language without a table gets English.
TEST(SamplePages, SpeakTheLanguageTheHostRunsIn) {
  struct Case {
    std::string page, bind;
    std::string started;                // JavaScript: true once the page shows what it shows first
    std::vector<std::string> commands;  // after the texts are gathered as the page starts
    std::string names;                  // what the host sent and the page shows as it came, as JSON
    std::string done;                   // raises an event
    int fewest;                         // texts the page shows at least
    std::string german;                 // a line the German page logs, if any
  };
  const std::string welcomeDone = "welcomeDlgEvents.OnBtnNewFileClick()";
  const std::string welcomeShown =
      "js gatherWhen(() => { const state = (id) => document.getElementById(id).parentElement.dataset.state;"
      " return state('preview-2d') == 'failed' && state('preview-3d') == 'failed' &&"
      " document.getElementById('news').contentDocument?.querySelector('.url'); }, () => " +
      welcomeDone + ")";
  const std::string viewerDone = "ThreeJsViewerDlgEvents.OnRefreshSceneClick()";
  const std::string viewerShown = "js viewer.pending.then(() => gatherWhen(() => true, () => " + viewerDone + "))";
  const std::vector<Case> cases = {
      {kWelcome,
       kFill[0],
       "document.getElementById('news').contentDocument?.querySelector('.title')",
       {"send TCefV8HandlerWelcomeDialog.showLoadingProgress",
        R"(send TCefV8HandlerWelcomeDialog.FillRecentFilesList "C:\Drawings\house.mvd;C:\Drawings\garage.mvd;D:\Projects\bridge.mvd" b:true)",
        "send TCefV8HandlerWelcomeDialog.DoFilePreview app://ui/welcome/no-picture.png",
        "send TCefV8HandlerWelcomeDialog.DoFile3dPreview app://ui/viewer/no-model.stl",
        "send TCefV8HandlerWelcomeDialog.LoadNewsFrame app://ui/welcome/no-news.html",
        "rightclick #recent-files li:nth-child(2)", welcomeShown, "wait 1"},
       R"(["Morvia", "MVD", "house.mvd", "garage.mvd", "bridge.mvd", "C:\\Drawings", "D:\\Projects",
           "C:\\Drawings\\house.mvd", "C:\\Drawings\\garage.mvd", "D:\\Projects\\bridge.mvd",
           "app://ui/welcome/no-news.html"])",
       welcomeDone,
       60,
       ""},
      {kViewer,
       kBind,
       "true",
       {Send("loadSceneFromJson", Word(kTwoBoxes) + " b:false"), Send("updateCamera", "d:0 d:0 d:14 d:0 d:0 d:0"),
        Send("requestSceneImage", ""), "wait 1", "click canvas @0.36,0.5", "wait 1", viewerShown, "wait 1",
        "ctrl+click canvas @0.64,0.5", "wait 1", viewerShown, "wait 1",
        // Failures: a scene that cannot be read, one that is not there, options, a change and a
        // direction that are not valid.
        Send("loadSceneFromFileString", "\"no model at all\" stl b:true"), viewerShown, "wait 1",
        Send("loadSceneFromDisk", "missing.stl b:true"), viewerShown, "wait 1",
        Send("setConfiguration", "\"not json\""), viewerShown, "wait 1",
        Send("updateSceneObject", Word(R"({"name":"left","position":[1]})")), viewerShown, "wait 1",
        Send("updateCameraView", "d:0 d:0 d:0"), viewerShown, "wait 1"},
       "[]",
       viewerDone,
       30,
       "console error: Die Szene kann nicht angezeigt werden: keine STL-Datei ("},
  };
  for (const Case& c : cases) {
    std::string english;  // "COUNT JSON", as the English page reported its texts
    for (const std::string lang : {"en-US", "fr-FR", "de-DE"}) {
      TempDir dir;
      std::vector<std::string> args = {"--pages=" + kPages,
                                       "--lang=" + lang,
                                       c.page,
                                       c.bind,
                                       kGatherTexts + " gatherWhen(() => " + c.started + ", () => " + c.done + ")",
                                       "wait 1"};
      args.insert(args.end(), c.commands.begin(), c.commands.end());
      if (lang == "de-DE")
        args.push_back("js ((english, names) => {" + kCompareTexts + c.done + "; })(" +
                       english.substr(english.find(' ') + 1) + ", " + c.names + ")");
      else
        args.push_back("js " + kReportTexts + " " + c.done);
      args.push_back("wait 1");
      ProgramResult r = RunHost(dir, args);
      EXPECT_EQ(r.exitCode, 0) << c.page << " " << lang << "\n" << r.err;
      EXPECT_FALSE(Has(r.out, "console error: texts: ")) << "a key without a text\n" << r.out;
      const std::string report = "console log: texts en ";
      const size_t at = r.out.find(report);
      if (lang == "en-US") {
        ASSERT_NE(at, std::string::npos) << r.out;
        english = r.out.substr(at + report.size(), r.out.find('\n', at) - at - report.size());
        EXPECT_GE(std::stoi(english), c.fewest) << english;
      } else if (lang == "fr-FR") {
        EXPECT_TRUE(Has(r.out, report + english + "\n")) << "not the English page\n" << r.out;
      } else {
        const std::string count = english.substr(0, english.find(' '));
        EXPECT_TRUE(Has(r.out, "console log: compared de: " + count + " texts, 0 not German\n")) << r.out;
        EXPECT_TRUE(Has(r.out, c.german)) << r.out;
      }
    }
  }
}

}  // namespace

namespace {

// The welcome dialog's news from a hostile site: the frame's sandbox stops its dialogs, print,
// downloads and its attempts on the dialog itself (a script and a link to the top, to another page
// of the application's), a link the user clicks goes to the system browser, and the dialog goes on
// working.
TEST(WelcomePage, HostileNewsReachNothing) {
  TempDir dir;
  testing_support::LoopbackHttp web{{{"/news.html", R"(<body>
<a id=top href='app://ui/viewer/index.html' target=_top style='display:block;height:90px'>read more</a>
<a id=article href='/article.html' style='display:block;height:200px'>the article</a>
<script>
alert('Your login expired'); print();
const a = document.createElement('a');
a.href = URL.createObjectURL(new Blob(['x'])); a.download = 'Project.dwg'; document.body.appendChild(a); a.click();
try { top.location = 'app://ui/welcome/index.html?again'; } catch (e) { console.log('news: ' + e.name); }
</script></body>)"}}};
  ProgramResult r =
      RunHost(dir, {"--pages=" + kPages, kWelcome, "send TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg",
                    "send TCefV8HandlerWelcomeDialog.LoadNewsFrame " + web.Origin() + "/news.html",
                    "expect news: SecurityError", "click #news @0.5,0.1", "click #news @0.5,0.75", "click #btn-quit",
                    "wait 1"});
  EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
  EXPECT_TRUE(Has(r.out, "event ICefNativeEventsWelcomeDialog.OnBtnQuitProgramClick()\n")) << r.out;
  // The article the user clicked goes to the system browser; the news frame stays on its page.
  EXPECT_TRUE(Has(r.out, "> click #news @0.5,0.75\nexternal: " + web.Origin() + "/article.html\n")) << r.out;
  // Nor does the dialog itself log a false error on looking at the news frame.
  for (const char* never : {"dialog: ", "print refused: app", "downloaded: ", "loaded app://ui/viewer/index.html",
                            "loaded app://ui/welcome/index.html?again", "Blocked a frame with origin \"app://ui\""})
    EXPECT_FALSE(Has(r.out, never)) << never << "\n" << r.out;
  EXPECT_EQ(r.out.find("loaded app://ui/welcome/index.html (200)"), r.out.rfind("loaded app://ui/welcome/index.html"))
      << "the dialog was loaded again\n"
      << r.out;
}

}  // namespace

namespace {

// Host messages that cannot reach their page function say why on the console, where the host
// hears it: entries that do not fit, a function the bridge does not have, a page function that
// throws.
TEST(ViewerPage, MessagesThatGoWrongSayWhy) {
  TempDir dir;
  ProgramResult r = RunHost(
      dir, {"--pages=" + kPages, "viewer/index.html", "send TCefV8HandlerThreeJsFrame.InitEventListenersThreeJsFrm",
            "send TCefV8HandlerThreeJsFrame.loadSceneFromDisk model.obj obj b:true",
            "send TCefV8HandlerThreeJsFrame.updateObjectMaterial i:1 \"red\"",
            "send TCefV8HandlerThreeJsFrame.loadScenFromDisk model.obj b:true",
            "js window.updateSceneObject = () => { throw new RangeError('no such part'); }",
            "send TCefV8HandlerThreeJsFrame.updateSceneObject {}", "expect threw"});
  EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
  for (const char* line :
       {"console error: TCefV8HandlerThreeJsFrame.loadSceneFromDisk takes 2 entries: string, bool (got 3 entries: "
        "string, string, bool): it was not delivered",
        "console error: TCefV8HandlerThreeJsFrame.updateObjectMaterial takes 2 entries: int, int (got 2 entries: int, "
        "string): it was not delivered",
        "console error: the bridge TCefV8HandlerThreeJsFrame has no function loadScenFromDisk: "
        "TCefV8HandlerThreeJsFrame.loadScenFromDisk was not delivered",
        "console error: the page function updateSceneObject threw: RangeError: no such part"})
    EXPECT_TRUE(Has(r.out, line)) << line << "\n" << r.out;
}

}  // namespace

namespace {

// Files dragged from the desktop (a real drag through the display server) are the application's:
// on the welcome dialog it opens the drawing, whether it is let go over the dialog or over the news
// frame, which never sees the file; the dialog shows its hint while the drag is over it.
TEST(WelcomePage, ADroppedDrawingOpensAndNoFrameSeesTheFile) {
  TempDir dir;
  testing_support::WriteText(dir / "house.mvd", "a drawing");
  testing_support::WriteText(dir / "Project plan.mvd", "another drawing");
  testing_support::LoopbackHttp web{{{"/news.html", R"(<body style='height:100vh'><script>
for (const type of ['dragenter', 'dragover']) addEventListener(type, (e) => e.preventDefault());
addEventListener('drop', (e) => { e.preventDefault(); console.log('news: a drop of ' + e.dataTransfer.files.length); });
console.log('news: ready');
</script></body>)"}}};
  const std::string hint = "document.getElementById('drop-hint').hidden";
  ProgramResult r = RunHost(
      dir, {"--pages=" + kPages, kWelcome, "send TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg",
            "send TCefV8HandlerWelcomeDialog.LoadNewsFrame " + web.Origin() + "/news.html", "expect news: ready",
            "js document.addEventListener('dragover', () => console.log('hint shown: ' + !" + hint + "), {once: true})",
            "drop house.mvd", "js console.log('hint after the drop shown: ' + !" + hint + ")",
            "drop \"Project plan.mvd\" #news"});
  EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
  const std::string house = (dir / "house.mvd").string(), plan = (dir / "Project plan.mvd").string();
  ExpectInOrder(
      r.out, {"> drop house.mvd\n", "dropped: " + house + "\nopen: " + house + "\n", "console log: hint shown: true\n",
              "console log: hint after the drop shown: false\n", "dropped: " + plan + "\nopen: " + plan + "\n"});
  for (const char* never : {"news: a drop", "navigation refused: file:", "loaded file:"})
    EXPECT_FALSE(Has(r.out, never)) << never << "\n" << r.out;
}

// The same from another program (a file manager, say), let go as soon as the dialog has answered
// the drag: the drawing opens, and the other program hears that its drop was taken.
TEST(WelcomePage, ADrawingFromAnotherProgramOpens) {
  TempDir dir;
  testing_support::WriteText(dir / "garage.mvd", "a drawing");
  const fs::path ready = dir / "ready.png";
  testing_support::ProgramResult source;
  // Over the middle of the dialog's window (the first window on a display without a window
  // manager is at its top left).
  std::thread drag([&] {
    source = testing_support::Run(
        {"drag_source", {"--after", ready.string(), "--to", "500,420", (dir / "garage.mvd").string()}});
  });
  ProgramResult r =
      RunHost(dir, {"--pages=" + kPages, kWelcome, "send TCefV8HandlerWelcomeDialog.InitEventListenersWelcomeDlg",
                    "snapshot " + ready.string(), "expect open: "});
  // The drag ends with the host; a host that failed lets the source's drag fail too.
  drag.join();
  EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
  const std::string garage = (dir / "garage.mvd").string();
  EXPECT_TRUE(Has(r.out, "dropped: " + garage + "\nopen: " + garage + "\n")) << r.out;
  EXPECT_EQ(source.exitCode, 0) << source.out << source.err;
  EXPECT_EQ(source.out, "dropped\n");
}

// On the viewer a dropped model is read by the application and shown; the viewer shows one model,
// and says which files it left out.
TEST(ViewerPage, ADroppedModelIsShown) {
  TempDir dir;
  fs::copy_file(fs::path(kPages) / "viewer" / "cube.stl", dir / "part.stl");
  testing_support::WriteText(dir / "notes.txt", "not a model");
  ProgramResult r = RunHost(
      dir, {"--pages=" + kPages, "viewer/index.html", "send TCefV8HandlerThreeJsFrame.InitEventListenersThreeJsFrm",
            "drop part.stl notes.txt canvas", "expect scene: 1 meshes"});
  EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
  const std::string size = std::to_string(fs::file_size(dir / "part.stl"));
  ExpectInOrder(r.out,
                {"dropped: " + (dir / "part.stl").string() + "\n", "dropped: " + (dir / "notes.txt").string() + "\n",
                 "drop: the viewer shows one model; left out: " + (dir / "notes.txt").string() + "\n",
                 "> send TCefV8HandlerThreeJsFrame.loadSceneFromBinaryData(binary " + size +
                     " bytes, string \"stl\", bool true)\n",
                 "console log: loadSceneFromBinaryData(ArrayBuffer(" + size + "), \"stl\", true)\n"});
}

}  // namespace
