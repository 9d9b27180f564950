// cad_host: plays the CAD application, the browser process of the web host. It starts the browser
// framework through the loader, serves a folder of pages under "app", opens a browser on one page,
// sends the browser messages it is given and prints each native event as it arrives.
//
//   cad_host --pages=DIR [--script=FILE] [--timeout=MS] [--window] [--watch] [--downloads=DIR]
//            [--dialogs=dismiss|accept[:TEXT]] PAGE [COMMAND...]
//
// PAGE is an app URL or a path under DIR (served as app://ui/PATH). Commands: host_commands.h.
// --window: once the commands are done, the window stays until the user closes it; a page's
// OnToggleDevTools (F12) opens and closes the engine's inspector.
// --watch: once the commands are done, a change of a file the page loaded through the app scheme
// (or of a link's target) reloads the page, and the commands run again from the start; a command
// that fails is said, and the host goes on watching.
// --recover: when the page's render process ends, the page is reloaded and gets again the messages
// the host had sent it (at most 3 times in 60 seconds; then the host ends with 3).
// --downloads=DIR: the application's own pages' downloads go into DIR (without it every download
// is refused; foreign pages' are refused always). --dialogs: how an own page's alert, confirm,
// prompt and beforeunload are answered (default dismiss; accept:TEXT answers a prompt with TEXT).
// The profile (--user-data-dir=, default $XDG_CACHE_HOME/cad_host, else ~/.cache/cad_host) is a
// folder of the user's own that nobody else may write; another one is refused.
// The loader reads --lang=, --user-data-dir= (and its other arguments) from this command line too,
// and the framework --web-process-memory-limit=MB (how much memory a page's process may take) and
// --process-message-limit=MB (how large a page's native event may be).
// Exit codes: 0 done, 1 usage, 2 cannot start (pages, the page itself, framework library,
// MorviaWebHost), 3 the render process ended unexpectedly, 4 a wait or the page load timed out, 5 an
// input or snapshot could not be done (no such element, a page that takes no input, the file cannot
// be written).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <charconv>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "examples/cad_host/file_watch.h"
#include "examples/cad_host/host_client.h"
#include "examples/cad_host/host_commands.h"
#include "examples/cad_host/page_driver.h"
#include "platform/cef/cef_library.h"
#include "platform/cefcomponent/cef_application.h"
#include "platform/desktop/desktop.h"
#include "platform/os/os.h"
#include "webhost/bootstrap/MvCefLoader.h"
#include "webhost/scheme/MvCefAppSchemeHandler.h"

namespace {

// Read by the loader (the first four) and by the framework itself from this command line.
const char* const kFrameworkArguments[] = {"--lang=",
                                           "--user-data-dir=",
                                           "--resources-dir-path=",
                                           "--locales-dir-path=",
                                           "--web-process-memory-limit=",
                                           "--process-message-limit="};

const char* const kSynopsis =
    "usage: cad_host --pages=DIR [--script=FILE] [--timeout=MS] [--window] [--watch] [--recover]\n"
    "                [--downloads=DIR] [--dialogs=dismiss|accept[:TEXT]] [--lang=LANG] [--user-data-dir=DIR]\n"
    "                [--web-process-memory-limit=MB] [--process-message-limit=MB] PAGE [COMMAND...]\n";

const char* const kHelp =
    "\n"
    "Plays the CAD application: serves the folder DIR under app://ui/, opens a browser on PAGE, runs the\n"
    "commands and prints what comes back (native events, console lines, resources, loads, refusals).\n"
    "\n"
    "PAGE       an app URL, or a path under DIR (served as app://ui/PATH)\n"
    "\n"
    "Options:\n"
    "  --pages=DIR          the page folder (required)\n"
    "  --script=FILE        more commands, one per line (# starts a comment); they run after the\n"
    "                       commands given on the command line\n"
    "  --timeout=MS         the time the page's load and each command may take (default 10000)\n"
    "  --window             keep the window open once the commands are done, until it is closed; F12 in\n"
    "                       a page opens the inspector; links the user clicks open in the system browser\n"
    "  --watch              reload the page when a file it loaded changes, and run the commands again\n"
    "  --recover            when the page's render process ends, reload the page and send it again\n"
    "                       what was sent (at most 3 times in 60 s; then exit 3)\n"
    "  --downloads=DIR      own pages' downloads go into DIR (default: every download is refused)\n"
    "  --dialogs=HOW        an own page's alert, confirm, prompt and beforeunload: dismiss (default),\n"
    "                       accept, or accept:TEXT (TEXT answers a prompt)\n"
    "  --lang=LANG          the pages' language (en-US, de-DE, ...)\n"
    "  --user-data-dir=DIR  the profile: a folder of this user's alone (default\n"
    "                       $XDG_CACHE_HOME/cad_host, else ~/.cache/cad_host)\n"
    "  --web-process-memory-limit=MB   the memory a page's process may take (default 3072)\n"
    "  --process-message-limit=MB      the largest native event a page may raise (default 1024)\n"
    "  --help               this text\n"
    "\n"
    "Commands:\n"
    "  send NAME [ENTRY...]        a browser message, as TCefV8HandlerWelcomeDialog.FillRecentFilesList\n"
    "  js CODE                     runs CODE in the page\n"
    "  [MODS+]click|dblclick|rightclick SELECTOR [@FX,FY]\n"
    "                              a real click on the first element the CSS selector matches (at its\n"
    "                              centre, or at the fractions FX,FY of its box); waits for it to be shown\n"
    "  [MODS+]drag|rightdrag SELECTOR @FX,FY @FX,FY   a drag from the first point to the second\n"
    "  [MODS+]key NAME             a key: Tab, Enter, Escape, Space, Backspace, Delete, Home, End, PageUp,\n"
    "                              PageDown, Left, Up, Right, Down, ContextMenu, Period, F1-F12, A-Z, 0-9\n"
    "                              (MODS: ctrl, shift, alt, joined by +)\n"
    "  drop PATH... [SELECTOR]     the files dragged from the desktop and dropped on the first element\n"
    "                              the selector matches (default: body); a last word starting with #, [\n"
    "                              or . (not ./), or without / and ., is the selector\n"
    "  snapshot FILE.png           a picture of the view\n"
    "  save FILE                   the bytes of the last base64 data: URL a native event carried\n"
    "  devtools [close]            opens (closes) the engine's inspector\n"
    "  wait N                      waits for N more native events\n"
    "  expect TEXT                 waits until cad_host has printed a line holding TEXT\n"
    "  sleep MS                    lets messages arrive for MS milliseconds\n"
    "  timeout MS                  the time each later command may take\n"
    "\n"
    "Entries of send:\n"
    "  i:N  an int      d:X  a double     b:true, b:false  a bool      null\n"
    "  list:A,B,...  a list of strings    bin:@FILE  the file's bytes   bin:N  N bytes of a pattern\n"
    "  s:TEXT or any other word: a string (\"double quotes\" keep blanks)\n"
    "\n"
    "Exit codes:\n"
    "  0  done\n"
    "  1  usage: an option, a command or an entry is not right\n"
    "  2  cannot start: the page folder, the page, the framework library, MorviaWebHost, the display,\n"
    "     the download folder or the profile folder\n"
    "  3  the render process ended unexpectedly\n"
    "  4  a wait, an expect or the page's load timed out\n"
    "  5  an input, a drop, a snapshot or a save could not be done\n";

int Usage() {
  std::cerr << kSynopsis << "(cad_host --help says more)\n";
  return 1;
}

int Help() {
  std::cout << kSynopsis << kHelp;
  return 0;
}

int Fail(const std::string& text, int code) {
  std::cerr << "cad_host: " << text << std::endl;
  return code;
}

struct Options {
  std::string pages, script, page;
  int timeoutMs = 10000;
  bool window = false;
  bool watch = false;
  bool recover = false;
  std::string downloads;
  bool acceptDialogs = false;
  std::string dialogText;
  std::vector<std::string> commands;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool loaderArgument = false;
    for (const char* prefix : kFrameworkArguments) loaderArgument |= arg.rfind(prefix, 0) == 0;
    if (loaderArgument) continue;
    if (arg.rfind("--pages=", 0) == 0) {
      options.pages = arg.substr(8);
    } else if (arg.rfind("--script=", 0) == 0) {
      options.script = arg.substr(9);
    } else if (arg.rfind("--timeout=", 0) == 0) {
      // Whole milliseconds, at least one: "5x" or "0" is a mistake, not 5 ms or no time at all.
      const std::string text = arg.substr(10);
      long long ms = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
      if (ec != std::errc() || end != text.data() + text.size() || ms < 1 || ms > 24LL * 3600 * 1000) return false;
      options.timeoutMs = static_cast<int>(ms);
    } else if (arg.rfind("--downloads=", 0) == 0) {
      options.downloads = arg.substr(12);
      if (options.downloads.empty()) return false;
    } else if (arg.rfind("--dialogs=", 0) == 0) {
      const std::string how = arg.substr(10);
      options.acceptDialogs = how.rfind("accept", 0) == 0;
      if (how != "dismiss" && how != "accept" && how.rfind("accept:", 0) != 0) return false;
      if (how.size() > 7) options.dialogText = how.substr(7);
    } else if (arg == "--window") {
      options.window = true;
    } else if (arg == "--watch") {
      options.watch = true;
    } else if (arg == "--recover") {
      options.recover = true;
    } else if (arg.rfind("--", 0) == 0 && options.page.empty()) {
      return false;
    } else if (options.page.empty()) {
      options.page = arg;
    } else {
      options.commands.push_back(arg);
    }
  }
  return !options.pages.empty() && !options.page.empty();
}

// The value of `prefix` among the arguments (the last one given), empty when none.
std::string FrameworkArgument(int argc, char** argv, const std::string& prefix) {
  std::string value;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind(prefix, 0) == 0) value = std::string(argv[i]).substr(prefix.size());
  return value;
}

// `given`, or the default folder, made 0700 when missing, as the profile, when it is a folder of
// this user's that no one else can write: another user's folder (one made beforehand in a shared
// place, say) could read the pages' stored data and cache, or put its own there.
bool PrivateProfile(const std::string& given, std::string& profile, std::string& error) {
  profile = given;
  if (profile.empty()) {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (cache && *cache == '/')
      profile = std::string(cache) + "/cad_host";
    else if (home && *home == '/')
      profile = std::string(home) + "/.cache/cad_host";
    else {
      error = "no folder for the profile: HOME is not set (give --user-data-dir=DIR)";
      return false;
    }
  }
  // A folder that is not there yet is made, for this user alone.
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::absolute(profile, ec).parent_path(), ec);
  if (mkdir(profile.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "the profile folder cannot be made: " + profile + " (" + std::strerror(errno) + ")";
    return false;
  }
  struct stat st {};
  if (lstat(profile.c_str(), &st) != 0) {
    error = "the profile folder cannot be used: " + profile + " (" + std::strerror(errno) + ")";
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = "the profile folder cannot be used: " + profile + " is not a folder (a link is not taken)";
    return false;
  }
  if (st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    error = "the profile folder is refused: " + profile +
            (st.st_uid != geteuid() ? " belongs to another user" : " can be written by other users");
    return false;
  }
  return true;
}

// Standard output as it goes, also kept for `expect` (its last few megabytes).
class KeptOutput : public std::streambuf {
 public:
  explicit KeptOutput(std::streambuf* out) : out_(out) {}
  bool Holds(const std::string& text) const { return kept_.find(text) != std::string::npos; }

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    const char ch = static_cast<char>(c);
    Keep(&ch, 1);
    return out_->sputc(ch);
  }
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    Keep(data, static_cast<size_t>(size));
    return out_->sputn(data, size);
  }
  int sync() override { return out_->pubsync(); }

 private:
  void Keep(const char* data, size_t size) {
    constexpr size_t kKept = 8 << 20;
    kept_.append(data, size);
    if (kept_.size() > kKept) kept_.erase(0, kept_.size() - kKept / 2);
  }
  std::streambuf* out_;
  std::string kept_;
};

// What the commands run against, and what they keep between them.
struct HostRun {
  HostClient& client;
  CefRefPtr<CefBrowser> browser;
  PageDriver driver;
  int waited = 0;  // the native events the waits so far have asked for
  int timeoutMs;   // each command's
  const KeptOutput& output;
};

int SendMessage(HostRun& s, const HostCommand& c) {
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(c.name);
  std::string error;
  for (size_t k = 0; k < c.entries.size() && error.empty(); ++k)
    AddEntry(message->GetArgumentList(), k, c.entries[k], error);
  if (!error.empty()) return Fail(error, 1);
  std::cout << "> send " << DescribeMessage(message) << std::endl;
  // The scene file the host names is the one file on its disk the page may read, for as long as
  // the host runs.
  CefRefPtr<CefListValue> entries = message->GetArgumentList();
  if (os::SameTextIgnoringCase(c.name, "TCefV8HandlerThreeJsFrame.loadSceneFromDisk") && entries->GetSize() > 0 &&
      entries->GetType(0) == VTYPE_STRING)
    GrantAppSchemeFile(entries->GetString(0).ToString());
  s.client.Sent(message);
  s.browser->GetMainFrame()->SendProcessMessage(PID_RENDERER, message);
  return 0;
}

int RunScript(HostRun& s, const HostCommand& c) {
  std::cout << "> js " << c.name << std::endl;
  s.browser->GetMainFrame()->ExecuteJavaScript(c.name, s.browser->GetMainFrame()->GetURL(), 1);
  return 0;
}

// A pointer input, a key or a snapshot: done through the page driver.
int DriveThePage(HostRun& s, const HostCommand& c) {
  std::cout << "> " << c.text << std::endl;
  std::string error;
  const bool done = c.kind == HostCommand::kPointer ? s.driver.Pointer(c, s.timeoutMs, error)
                    : c.kind == HostCommand::kKey   ? s.driver.Key(c, s.timeoutMs, error)
                    : c.kind == HostCommand::kDrop  ? s.driver.Drop(c, s.timeoutMs, error)
                                                    : s.driver.Snapshot(c.name, s.timeoutMs, error);
  return done || s.client.terminated ? 0 : Fail(error, 5);
}

int SaveDataUrl(HostRun& s, const HostCommand& c) {
  std::cout << "> " << c.text << std::endl;
  std::string bytes;
  if (s.client.lastDataUrl.empty()) return Fail("no native event has carried a data URL to save", 5);
  if (!DataUrlBytes(s.client.lastDataUrl, bytes))
    return Fail("the last data URL is not base64: " + EscapeText(s.client.lastDataUrl.substr(0, 40)), 5);
  std::string why;
  return WriteWholeFile(c.name, bytes, why) ? 0 : Fail("cannot write " + c.name + ": " + why, 5);
}

int WaitForEvents(HostRun& s, const HostCommand& c) {
  s.waited += c.count;
  const int target = s.waited;
  HostClient& client = s.client;
  if (client.RunUntil([&] { return client.events >= target; }, s.timeoutMs) || client.terminated) return 0;
  return Fail("timed out waiting for native events (" + std::to_string(c.count - (target - client.events)) + " of " +
                  std::to_string(c.count) + ")",
              4);
}

int ExpectLine(HostRun& s, const HostCommand& c) {
  if (s.client.RunUntil([&] { return s.output.Holds(c.name); }, s.timeoutMs)) return 0;
  return Fail("timed out waiting for a line with " + EscapeText(c.name), 4);
}

int ShowDevTools(HostRun& s, const HostCommand& c) {
  std::cout << "> " << c.text << std::endl;
  CefRefPtr<CefBrowserHost> host = s.browser->GetHost();
  if (c.name == "close")
    host->CloseDevTools();
  else
    host->ShowDevTools(CefWindowInfo(), nullptr, CefBrowserSettings(), CefPoint());
  std::cout << "devtools " << (host->HasDevTools() ? "shown" : "closed") << std::endl;
  return 0;
}

// One command; 0, or the exit code of its failure (said on stderr).
int RunCommand(HostRun& s, const HostCommand& c) {
  switch (c.kind) {
    case HostCommand::kSend: return SendMessage(s, c);
    case HostCommand::kJs: return RunScript(s, c);
    case HostCommand::kPointer:
    case HostCommand::kKey:
    case HostCommand::kDrop:
    case HostCommand::kSnapshot: return DriveThePage(s, c);
    case HostCommand::kSave: return SaveDataUrl(s, c);
    case HostCommand::kWait: return WaitForEvents(s, c);
    case HostCommand::kExpect: return ExpectLine(s, c);
    case HostCommand::kDevTools: return ShowDevTools(s, c);
    case HostCommand::kTimeout: s.timeoutMs = c.count; return 0;
    case HostCommand::kSleep: s.client.RunUntil([] { return false; }, c.count); return 0;
  }
  return 0;
}

// What the browser does; the framework objects it holds are released before the loader closes.
int RunBrowser(const Options& options, const std::vector<HostCommand>& commands, const KeptOutput& output) {
  const std::string url = options.page.find("://") != std::string::npos ? options.page : "app://ui/" + options.page;
  CefRefPtr<HostClient> client = new HostClient();
  client->startUrl = url;
  client->toggleDevTools = options.window;
  client->openExternal = options.window;
  client->downloads = options.downloads;
  client->recover = options.recover;
  client->acceptDialogs = options.acceptDialogs;
  client->dialogText = options.dialogText;
  // Changes come on the watch's thread and are acted on in the UI loop.
  FileWatch watch([client](const std::string& name) {
    CefPostTask(TID_UI, new FunctionTask([client, name] { client->FileChanged(name); }));
  });
  if (options.watch) {
    if (!watch.Ready()) return Fail("files cannot be watched for changes on this system", 2);
    client->watch = &watch;
  }
  CefRefPtr<CefBrowser> browser = CefBrowserHost::CreateBrowserSync(CefWindowInfo(), client, url, CefBrowserSettings());
  CefRefPtr<CefRegistration> observing =
      browser ? browser->GetHost()->AddDevToolsMessageObserver(client.get()) : nullptr;
  if (!browser) return Fail("the render process could not be started: " + GlobalCEFApp->BrowserSubprocessPath(), 2);
  int result = 0;
  HostRun run{*client, browser, PageDriver(*client, browser), 0, options.timeoutMs, output};
  if (!client->RunUntil([&] { return client->loaded; }, options.timeoutMs) && !client->terminated)
    result = Fail("the page did not load in time: " + url, 4);
  else if (client->loaded && (client->firstStatus == 0 || client->firstStatus >= 400))
    result = Fail("the page cannot be loaded: " + url +
                      (client->firstStatus ? " (status " + std::to_string(client->firstStatus) + ")"
                                           : " (it could not be fetched)"),
                  2);
  // The commands, and with --watch again after each reload of the page.
  for (;;) {
    for (size_t i = 0; i < commands.size() && result == 0 && !client->terminated; ++i)
      result = RunCommand(run, commands[i]);
    // What the last commands set off: printed until the page has been quiet for a moment.
    for (int round = 0; round < 20 && result == 0 && !client->terminated; ++round) {
      const int before = client->activity;
      client->RunUntil([] { return false; }, 150);
      if (client->activity == before) break;
    }
    if (!options.watch || client->terminated || client->closed) break;
    // A page author's broken save fails a command (said on stderr): the next save is what counts.
    if (result != 0)
      std::cout << "(a command failed with exit code " << result << "; the next save runs them again)" << std::endl;
    result = 0;
    std::cout << "(watching " << watch.Count() << " files for changes)" << std::endl;
    while (client->changed.empty() && !client->closed && !client->terminated)
      client->RunUntil([&] { return !client->changed.empty() || client->closed; }, 3600 * 1000);
    if (client->changed.empty()) break;
    std::cout << "reloaded (" << EscapeText(client->changed) << " changed)" << std::endl;
    client->changed.clear();
    watch.Clear();         // the files the page loads now are watched
    client->sent.clear();  // and the page gets its messages again from the commands
    client->loaded = false;
    client->events = run.waited = 0;
    run.timeoutMs = options.timeoutMs;
    browser->ReloadIgnoreCache();
    if (!client->RunUntil([&] { return client->loaded; }, run.timeoutMs) && !client->terminated) {
      result = Fail("the page did not load in time: " + url, 4);
      break;
    }
  }
  if (options.window && result == 0 && !client->terminated && !client->closed) {
    std::cout << "(the window stays open until it is closed)" << std::endl;
    while (!client->closed && !client->terminated) client->RunUntil([&] { return client->closed; }, 3600 * 1000);
  }
  if (client->terminated && result == 0)
    result = Fail("the render process ended unexpectedly: " + client->terminationReason, 3);
  observing = nullptr;
  browser->GetHost()->CloseBrowser(true);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--help") return Help();
  Options options;
  if (!ParseOptions(argc, argv, options)) return Usage();
  std::vector<std::string> lines = options.commands;
  if (!options.script.empty()) {
    std::string text, error;
    if (!ReadWholeFile(options.script, text, error)) return Fail("cannot read the script " + options.script, 2);
    // Editors on Windows start a UTF-8 file with a byte-order mark; it is no part of the first command.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  std::vector<HostCommand> commands;
  for (const std::string& line : lines) {
    HostCommand command;
    bool skip = false;
    std::string error;
    if (!ParseCommand(line, command, skip, error)) return Fail(error, 1);
    if (!skip) commands.push_back(command);
  }

  std::error_code ec;
  std::filesystem::path pages = std::filesystem::absolute(options.pages, ec);
  if (!std::filesystem::is_directory(pages, ec)) return Fail("page folder not found: " + options.pages, 2);

  if (!options.downloads.empty()) {
    std::filesystem::path downloads = std::filesystem::absolute(options.downloads, ec);
    if (!std::filesystem::is_directory(downloads, ec))
      return Fail("download folder not found: " + options.downloads, 2);
    options.downloads = downloads.lexically_normal().string();
    while (options.downloads.size() > 1 && options.downloads.back() == '/') options.downloads.pop_back();
  }
  // The profile holds the pages' stored data and the engine's cache: the user's alone.
  std::string profile, error;
  if (!PrivateProfile(FrameworkArgument(argc, argv, "--user-data-dir="), profile, error)) return Fail(error, 2);
  TCefLoader::startMainProcess(profile, "en-US");
  if (!GlobalCEFApp) {
    std::string why = CefLibraryError();
    return Fail("the browser framework could not be started" + (why.empty() ? std::string() : ": " + why), 2);
  }
  const std::string webHost = GlobalCEFApp->BrowserSubprocessPath();
  if (access(webHost.c_str(), X_OK) != 0) {
    TCefLoader::closeProcess();
    return Fail("MorviaWebHost not found: " + webHost, 2);
  }
  std::string root = pages.lexically_normal().string();
  if (root.back() != '/') root += '/';
  SetAppSchemeRootPath(root);

  KeptOutput output(std::cout.rdbuf());
  std::streambuf* original = std::cout.rdbuf(&output);
  int result = RunBrowser(options, commands, output);
  std::cout.flush();
  std::cout.rdbuf(original);
  TCefLoader::closeProcess();
  return result;
}
