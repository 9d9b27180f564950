// Nothing of the desktop without the application's word, tried as a hostile news site would, on a
// loopback server: downloads, dialogs, print and permissions of a foreign frame are refused and
// reported once, the user's files stay as they are, and the application's own pages reach the
// desktop only through the client (cad_host answering as the CAD application does).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/loopback_http.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_dir.h"
#include "tests/support/web_host_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::CountOf;
using testing_support::ExpectInOrder;
using testing_support::Has;
using testing_support::LoopbackHttp;
using testing_support::ProgramResult;
using testing_support::ReadText;
using testing_support::RunHost;
using testing_support::TempDir;
using testing_support::WriteText;

// Every file under `folder` but the profile's, as "path: content" lines in order.
std::string Files(const fs::path& folder) {
  std::set<std::string> lines;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path().filename() == ".cache") {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file())
      lines.insert(fs::relative(it->path(), folder).string() + ": " + ReadText(it->path()) + "\n");
  }
  std::string list;
  for (const std::string& line : lines) list += line;
  return list;
}

// The news site: it tries everything at once, then tells the page it is done (the page raises an
// event: the host's word that the attempts have run).
const char* const kHostileNews = R"(<!DOCTYPE html><body><script>
const a = document.createElement('a');
a.href = URL.createObjectURL(new Blob(['from the news']));
a.download = 'Project.dwg';
document.body.appendChild(a);
a.click();
const attachment = document.createElement('iframe');
attachment.src = '/attachment';
document.body.appendChild(attachment);
const results = [alert('Your login expired'), confirm('Update now?'), prompt('Password:'), print()];
console.log('news: ' + results.map(String).join(' '));
console.log('news: again ' + [alert('and again'), confirm('?')].map(String).join(' '));
Notification.requestPermission().then((p) => console.log('news: notifications ' + p))
  .finally(() => parent.postMessage('done', '*'));
</script></body>)";

struct Fixture {
  TempDir dir;
  fs::path pages = dir / "pages";
  fs::path home = dir / "home";
  LoopbackHttp web{{{"/news.html", kHostileNews}, {"/attachment", "%PDF from the news"}},
                   {{"/attachment", "Content-Disposition: attachment; filename=\"invoice.pdf\"\r\n"}}};

  Fixture() {
    fs::create_directories(pages);
    fs::create_directories(home / "Downloads");
    WriteText(home / "Project.dwg", "the user's drawing");
    WriteText(home / "Downloads" / "Project.dwg", "another drawing");
    WriteText(home / "Downloads" / "invoice.pdf", "the user's invoice");
    fs::permissions(home / "Downloads" / "invoice.pdf", fs::perms::owner_read | fs::perms::group_read);
    WriteText(pages / "host.html",
              "<!DOCTYPE html><body><script>addEventListener('message', (e) => { if (e.data === 'done') "
              "ICefNativeEventsWelcomeDialog.OnBtnNewFileClick(); });</script>"
              "<iframe src='" +
                  web.Origin() + "/news.html'></iframe></body>");
  }
  ProgramResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), "--pages=" + pages.string());
    return RunHost(dir, std::move(args), "cad_host", {{"HOME", home.string()}});
  }
};

TEST(DesktopRequests, AForeignFrameWritesNothingAndOpensNothing) {
  Fixture f;
  ASSERT_FALSE(f.web.Origin().empty());
  const std::string before = Files(f.home);
  fs::create_directories(f.dir / "out");
  const std::string news = f.web.Origin() + "/news.html";
  // Even with a folder for downloads, a foreign frame's are refused.
  ProgramResult r = f.Run({"--downloads=" + (f.dir / "out").string(), "--dialogs=accept:secret", "host.html", "wait 1",
                           "expect download refused: " + f.web.Origin() + "/attachment (suggested invoice.pdf)",
                           "expect download refused: blob:" + f.web.Origin() + "/"});
  EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
  // The dialogs gave what dismissed ones give, at once, and none reached the application.
  EXPECT_TRUE(Has(r.out, "console log: news: undefined false null undefined from " + news + "\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "console log: news: again undefined false from " + news + "\n")) << r.out;
  EXPECT_FALSE(Has(r.out, "dialog: ")) << r.out;
  EXPECT_EQ(CountOf(r.out, "dialog suppressed: "), 1u) << r.out;
  EXPECT_TRUE(Has(r.out, "console warning: dialog suppressed: alert from " + f.web.Origin() + "\n")) << r.out;
  EXPECT_EQ(CountOf(r.out, "print refused: "), 1u) << r.out;
  EXPECT_TRUE(Has(r.out, "console warning: print refused: " + f.web.Origin() + "\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "console log: news: notifications denied from " + news + "\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "suggested Project.dwg)\n")) << r.out;
  // Nothing was written or removed anywhere.
  EXPECT_EQ(Files(f.home), before);
  EXPECT_TRUE(fs::is_empty(f.dir / "out"));
  EXPECT_FALSE(Has(r.out, "downloaded: ")) << r.out;
}

// A word of an own frame whose dialog the engine blocked (its own sandbox allows no modals) is not
// taken for the next frame's dialog: a foreign frame's alert after it is still suppressed.
TEST(DesktopRequests, ABlockedOwnDialogLendsNoForeignOneItsName) {
  Fixture f;
  LoopbackHttp news{
      {{"/phish.html", "<script>alert('Your login expired'); parent.postMessage('phished', '*')</script>"}}};
  WriteText(f.pages / "blocked.html", "<script>alert('blocked'); parent.postMessage('blocked', '*')</script>");
  WriteText(f.pages / "order.html",
            "<!DOCTYPE html><body><script>addEventListener('message', (e) => {"
            " if (e.data === 'blocked') { const n = document.createElement('iframe'); n.src = '" +
                news.Origin() +
                "/phish.html'; document.body.appendChild(n); }"
                " else ICefNativeEventsWelcomeDialog.OnBtnNewFileClick(); });</script>"
                "<iframe sandbox='allow-scripts allow-same-origin' src='blocked.html'></iframe></body>");
  ProgramResult r = f.Run({"--dialogs=accept", "order.html", "wait 1"});
  EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
  EXPECT_FALSE(Has(r.out, "dialog: ")) << r.out;
  EXPECT_TRUE(Has(r.out, "console warning: dialog suppressed: alert from " + news.Origin() + "\n")) << r.out;
}

// An own page's dialog goes to the application, which answers as --dialogs says; its print() and
// permission requests are the application's to refuse (cad_host does).
TEST(DesktopRequests, OwnDialogsAreTheApplicationsToAnswer) {
  Fixture f;
  WriteText(f.pages / "ask.html",
            "<!DOCTYPE html><body><script>"
            "console.log('answers', alert('Saved'), confirm('Close the drawing?'), prompt('Name:', 'Plan'));"
            "print();"
            "navigator.geolocation.getCurrentPosition(() => console.log('located'), (e) => {"
            " console.log('geolocation', e.code); ICefNativeEventsWelcomeDialog.OnBtnNewFileClick(); });"
            "</script></body>");
  const struct {
    const char* option;
    const char* answers;
  } cases[] = {
      {"--dialogs=dismiss", "console log: answers undefined false null\n"},
      {"--dialogs=accept", "console log: answers undefined true \n"},
      {"--dialogs=accept:My plan", "console log: answers undefined true My plan\n"},
  };
  for (const auto& c : cases) {
    ProgramResult r = f.Run({c.option, "ask.html", "wait 1"});
    EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
    ExpectInOrder(r.out, {"dialog: alert \"Saved\"\n", "dialog: confirm \"Close the drawing?\"\n",
                          "dialog: prompt \"Name:\"\n", c.answers});
    EXPECT_TRUE(Has(r.out, "print refused: app://ui\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "permission refused: geolocation for app://ui\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "console log: geolocation 1\n")) << r.out;
    EXPECT_FALSE(Has(r.out, "suppressed")) << r.out;
  }
}

// An own page's downloads go into the folder the user named, under a name of their own when the
// user has a file of that name; without the folder they are refused.
TEST(DesktopRequests, OwnDownloadsNeverReplaceTheUsersFiles) {
  Fixture f;
  const fs::path out = f.dir / "out";
  fs::create_directories(out);
  WriteText(out / "Project.dwg", "the user's drawing");
  WriteText(f.pages / "save.html",
            "<!DOCTYPE html><body><script>"
            "const a = document.createElement('a'); a.href = URL.createObjectURL(new Blob(['exported']));"
            "a.download = '../Project.dwg'; document.body.appendChild(a); a.click();"
            "</script></body>");
  ProgramResult r = f.Run({"--downloads=" + out.string(), "save.html", "expect downloaded: "});
  EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
  EXPECT_TRUE(Has(r.out, "downloaded: " + (out / "Project (2).dwg").string() + " (8 bytes)\n")) << r.out;
  EXPECT_EQ(ReadText(out / "Project.dwg"), "the user's drawing");
  EXPECT_EQ(ReadText(out / "Project (2).dwg"), "exported");
  EXPECT_EQ(Files(out), "Project (2).dwg: exported\nProject.dwg: the user's drawing\n") << "no partial file is left";

  r = f.Run({"save.html", "expect download refused: blob:app://ui/"});
  EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
  EXPECT_TRUE(Has(r.out, "(suggested Project.dwg)\n")) << r.out;
}

// A click into a foreign frame lets it neither write the desktop's clipboard nor lock the pointer.
TEST(DesktopRequests, AClickGivesAForeignFrameNoClipboardAndNoPointer) {
  Fixture f;
  LoopbackHttp news{{{"/click.html", R"(<body><button id=b style='width:100%;height:150px'>win</button><script>
b.onclick = async () => {
  const copied = document.execCommand('copy');
  const written = await navigator.clipboard.writeText('evil').then(() => 'written', (e) => e.name);
  document.onpointerlockerror = () => parent.postMessage('copy ' + copied + ', ' + written + ', pointer lock refused', '*');
  document.onpointerlockchange = () => parent.postMessage('copy ' + copied + ', ' + written + ', pointer locked', '*');
  b.requestPointerLock();
};
</script></body>)"}}};
  WriteText(f.pages / "click.html",
            "<!DOCTYPE html><body><script>addEventListener('message', (e) => { console.log('news: ' + e.data);"
            " ICefNativeEventsWelcomeDialog.OnBtnNewFileClick(); });</script>"
            "<iframe id=news width=400 height=200 src='" +
                news.Origin() + "/click.html'></iframe></body>");
  ProgramResult r = f.Run({"click.html", "click #news @0.5,0.3", "wait 1"});
  EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
  EXPECT_TRUE(Has(r.out, "console log: news: copy false, NotAllowedError, pointer lock refused\n")) << r.out;
  EXPECT_EQ(CountOf(r.out, "console warning: clipboard refused: " + news.Origin() + "\n"), 1u) << r.out;
}

// A frame that floods the console is cut short and then dropped, said once; the page's own events
// still come, and its own lines too.
TEST(DesktopRequests, AConsoleFloodIsBounded) {
  Fixture f;
  LoopbackHttp flood{{{"/flood.html",
                       "<script>const big = 'x'.repeat(16 << 20); for (let i = 0; i < 40; ++i) console.log(big);"
                       "for (let i = 0; i < 20000; ++i) console.log('line ' + i); parent.postMessage('done', '*');"
                       "</script>"}}};
  WriteText(f.pages / "flood.html",
            "<!DOCTYPE html><body><script>addEventListener('message', () => { console.log('own line');"
            "ICefNativeEventsWelcomeDialog.OnBtnNewFileClick(); });</script>"
            "<iframe src='" +
                flood.Origin() + "/flood.html'></iframe></body>");
  ProgramResult r = f.Run({"flood.html", "wait 1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "console log: own line\n"));
  EXPECT_TRUE(Has(r.out, "event ICefNativeEventsWelcomeDialog.OnBtnNewFileClick()\n"));
  EXPECT_EQ(CountOf(r.out, "console warning: console lines of " + flood.Origin() +
                               "/flood.html are being dropped: it writes more than the console takes\n"),
            1u);
  EXPECT_GT(CountOf(r.out, "more characters cut) from " + flood.Origin()), 0u);
  EXPECT_LT(r.out.size(), size_t{4} << 20) << "the flood reached the host";
  EXPECT_LT(CountOf(r.out, "console log: line "), 20000u);
}

// The profile is the user's own: made private when it is the default, refused when another user
// can write it.
TEST(DesktopRequests, TheProfileFolderIsPrivate) {
  Fixture f;
  WriteText(f.dir / "file", "in the way");
  ProgramResult r = f.Run({"--user-data-dir=" + (f.dir / "file" / "profile").string(), "host.html"});
  EXPECT_EQ(r.exitCode, 2) << r.out;
  EXPECT_TRUE(Has(r.err, "cad_host: the profile folder cannot be made: ")) << r.err;
  fs::create_symlink(f.dir / "pages", f.dir / "link");
  r = f.Run({"--user-data-dir=" + (f.dir / "link").string(), "host.html"});
  EXPECT_EQ(r.exitCode, 2) << r.out;
  EXPECT_TRUE(Has(r.err, "is not a folder (a link is not taken)")) << r.err;
  const fs::path shared = f.dir / "shared";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::all);
  r = f.Run({"--user-data-dir=" + shared.string(), "host.html"});
  EXPECT_EQ(r.exitCode, 2) << r.out;
  EXPECT_TRUE(
      Has(r.err, "cad_host: the profile folder is refused: " + shared.string() + " can be written by other users\n"))
      << r.err;
  if (geteuid() == 0) {
    fs::permissions(shared, fs::perms::owner_all);
    ASSERT_EQ(chown(shared.c_str(), 65534, 65534), 0);
    r = f.Run({"--user-data-dir=" + shared.string(), "host.html"});
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_TRUE(Has(r.err, shared.string() + " belongs to another user\n")) << r.err;
  }
  // The default is made for the user alone, under the cache folder.
  WriteText(f.pages / "quiet.html", "<p>quiet</p>");
  r = f.Run({"quiet.html"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  struct stat st {};
  ASSERT_EQ(stat((f.dir / ".cache" / "cad_host").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace

namespace {

// The application's accelerators reach the host once, with the focus in the own page or in the
// news frame, and never the page; other keys reach the page as ever.
TEST(DesktopRequests, TheApplicationsKeysReachTheHostWhereverTheFocusIs) {
  TempDir dir;
  fs::create_directories(dir / "pages");
  const char* const kLogKeys =
      "<script>addEventListener('keydown', (e) => console.log('keydown ' + (e.ctrlKey ? 'ctrl+' : '') + e.key));"
      "</script>";
  LoopbackHttp news{{{"/news.html", std::string("<body><input id=q>") + kLogKeys + "</body>"}}};
  WriteText(dir / "pages" / "keys.html", std::string("<!DOCTYPE html><body><button id=b>b</button>") + kLogKeys +
                                             "<iframe id=news width=300 height=100 src='" + news.Origin() +
                                             "/news.html'></iframe></body>");
  ProgramResult r = RunHost(dir, {"--pages=" + (dir / "pages").string(), "keys.html", "click #b", "ctrl+key S",
                                  "key Enter", "click #news @0.1,0.2", "ctrl+key O", "key F1", "ctrl+key N", "key X"});
  EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
  testing_support::ExpectInOrder(
      r.out, {"> ctrl+key S\n", "shortcut: Ctrl+S\n", "console log: keydown Enter\n", "> ctrl+key O\n",
              "shortcut: Ctrl+O\n", "> key F1\n", "shortcut: F1\n", "> ctrl+key N\n", "shortcut: Ctrl+N\n",
              "console log: keydown x from " + news.Origin() + "/news.html\n"});
  EXPECT_EQ(CountOf(r.out, "shortcut: "), 4u) << r.out;
  for (const char* never : {"keydown ctrl+s", "keydown ctrl+o", "keydown F1", "keydown ctrl+n"})
    EXPECT_FALSE(Has(r.out, never)) << never << "\n" << r.out;
}

// Files dragged onto a page that is none of the application's dialogs are refused by it: the page,
// though it asks for drops, gets none, and nothing opens the file.
TEST(DesktopRequests, FilesDroppedWhereTheApplicationTakesNoneAreRefused) {
  Fixture f;
  WriteText(f.pages / "plain.html",
            "<!DOCTYPE html><body style='height:100vh'><script>"
            "for (const t of ['dragenter', 'dragover']) addEventListener(t, (e) => e.preventDefault());"
            "addEventListener('drop', (e) => { e.preventDefault(); console.log('page: a drop'); });"
            "</script></body>");
  const std::string drawing = (f.home / "Project.dwg").string();
  ProgramResult r = f.Run({"plain.html", "drop " + drawing, "js console.log('page: still here')"});
  EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
  ExpectInOrder(r.out, {"drop refused: " + drawing + "\n", "console log: page: still here\n"});
  for (const char* never : {"page: a drop", "dropped: ", "open: ", "navigation refused: ", "loaded file:"})
    EXPECT_FALSE(Has(r.out, never)) << never << "\n" << r.out;
  EXPECT_EQ(ReadText(f.home / "Project.dwg"), "the user's drawing");
}

// Tab past the page's last control (the foreign news frame's field) and Shift+Tab before its first
// give the focus up; the application gives it back, to the first control and to the last, and keys
// reach the page again, once each.
TEST(DesktopRequests, TheFocusNeverLeavesThePageForGood) {
  TempDir dir;
  fs::create_directories(dir / "pages");
  const char* const kLog =
      "<script>addEventListener('keydown', (e) => console.log('keydown ' + e.key));"
      "document.addEventListener('focusin', (e) => console.log('focusin ' + e.target.id));</script>";
  LoopbackHttp news{{{"/news.html", std::string("<body><input id=q>") + kLog + "</body>"}}};
  WriteText(dir / "pages" / "focus.html", std::string("<!DOCTYPE html><body><button id=a>a</button>"
                                                      "<button id=b>b</button>") +
                                              kLog + "<iframe id=news width=300 height=100 src='" + news.Origin() +
                                              "/news.html'></iframe></body>");
  ProgramResult r = RunHost(dir, {"--pages=" + (dir / "pages").string(), "focus.html", "click #a", "key Tab", "key Tab",
                                  "key Tab", "key Y", "shift+key Tab", "shift+key Tab", "key Z"});
  EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
  const std::string from = " from " + news.Origin() + "/news.html\n";
  testing_support::ExpectInOrder(
      r.out, {"console log: focusin b\n", "console log: focusin q" + from,
              "focus: out of the page forward; back to its first control\n", "console log: focusin a\n",
              "console log: keydown y\n", "> shift+key Tab\n",
              "focus: out of the page backward; back to its last control\n", "console log: keydown z" + from});
  EXPECT_EQ(CountOf(r.out, "focus: out of the page"), 2u) << r.out;
  EXPECT_EQ(CountOf(r.out, "keydown y"), 1u) << r.out;
}

}  // namespace
