#include "platform/cef/runtime/browser/web_engine.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/cef/runtime/browser/media_server.h"
#include "platform/cef/runtime/browser/renderer_switches.h"
#include "platform/cef/runtime/browser/scheme_registry.h"
#include "platform/cef/runtime/common/process.h"

namespace cefrt {
namespace {

WebKitWebContext* webContext = nullptr;
WebKitNetworkSession* networkSession = nullptr;
void (*startedCallback)(WebKitWebContext*) = nullptr;

// The folder of this library: the web processes load it from there as their extension.
std::string LibraryFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&StartWebEngine), &info) || !info.dli_fname) return {};
  std::error_code ec;
  std::filesystem::path path = std::filesystem::canonical(info.dli_fname, ec);
  return ec ? std::string() : path.parent_path().string();
}

std::string FolderOf(const std::string& file) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(file, ec);
  return ec ? std::string() : path.parent_path().lexically_normal().string();
}

// "de-DE,de;q=0.9,en-US;q=0.8" as the engine takes it: the languages alone, best first.
std::vector<std::string> Languages(const std::string& list) {
  std::vector<std::string> languages;
  size_t at = 0;
  while (at <= list.size()) {
    size_t end = list.find_first_of(",;", at);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(at, end - at);
    item.erase(0, item.find_first_not_of(' '));
    item.erase(item.find_last_not_of(' ') + 1);
    if (!item.empty() && item.rfind("q=", 0) != 0) languages.push_back(item);
    at = end + 1;
  }
  return languages;
}

void AddToSandbox(WebKitWebContext* context, const std::string& folder, bool readOnly) {
  std::error_code ec;
  if (!folder.empty() && folder != "/" && std::filesystem::is_directory(folder, ec))
    webkit_web_context_add_path_to_sandbox(context, folder.c_str(), readOnly);
}

// The browser's switch `name` as a size in MB from `min` to `max`; `fallback` when it is not given
// or not such a size (said on stderr).
unsigned SwitchMb(const char* name, unsigned fallback, unsigned min, unsigned max) {
  CefRefPtr<CefCommandLine> switches = GlobalCommandLine();
  const std::string value = switches ? switches->GetSwitchValue(name).ToString() : std::string();
  unsigned long long mb = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), mb);
  if (value.empty() || ec != std::errc() || end != value.data() + value.size() || mb < min || mb > max) {
    if (!value.empty())
      std::fprintf(stderr, "browser framework: --%s=%s is not a size in MB from %u to %u; %u MB it is\n", name,
                   value.c_str(), min, max, fallback);
    return fallback;
  }
  return static_cast<unsigned>(mb);
}

// Each web process may use this much memory (in MB) before the engine ends it; the switch
// --web-process-memory-limit=MB sets another. The engine's own ceiling, which it only uses to free
// caches: a page that allocates without end would otherwise take the machine's memory.
constexpr unsigned kDefaultMemoryLimitMb = 3072;
unsigned MemoryLimitMb() { return SwitchMb(kMemoryLimitSwitch, kDefaultMemoryLimitMb, 64, 1u << 20); }

// A page's process message to the browser may be this large (the wire form, in MB); the switch
// --process-message-limit=MB sets another, up to what the wire form's lengths can say.
constexpr unsigned kDefaultMessageLimitMb = 1024;
guint64 MessageLimitBytes() { return guint64{SwitchMb(kMessageLimitSwitch, kDefaultMessageLimitMb, 1, 4095)} << 20; }

// Every web process gets the sub-process module and the arguments of a render process.
void OnInitializeExtensions(WebKitWebContext* context, gpointer) {
  const CefSettings settings = LastStart().settings;
  const std::string program = SubProcessProgram(settings);
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE("as"));
  for (const std::string& a : RendererArguments(program, settings)) g_variant_builder_add(&args, "s", a.c_str());
  webkit_web_context_set_web_process_extensions_directory(context, LibraryFolder().c_str());
  GVariantBuilder own;
  g_variant_builder_init(&own, G_VARIANT_TYPE("as"));
  for (const std::string& scheme : OwnSchemes()) g_variant_builder_add(&own, "s", scheme.c_str());
  webkit_web_context_set_web_process_extensions_initialization_user_data(
      context, g_variant_new(kWebProcessDataType, SubProcessModule().c_str(), &args, &own, MessageLimitBytes(),
                             MediaServerBase().c_str(), MediaServerSecret().c_str()));
}

WebKitWebContext* NewWebContext() {
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(memory, MemoryLimitMb());
  // Beyond the limit the process is ended (the browser hears of it as out of memory); it is
  // watched every half second, so a runaway page is caught before it has taken much more.
  webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
  webkit_memory_pressure_settings_set_poll_interval(memory, 0.5);
  auto* context =
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", memory, nullptr));
  webkit_memory_pressure_settings_free(memory);
  return context;
}

}  // namespace

void PrepareWebEngine(void (*onStarted)(WebKitWebContext* context)) { startedCallback = onStarted; }

bool StartWebEngine(std::string& error) {
  if (webContext) return true;
  const CefSettings settings = LastStart().settings;
  // Without a session bus (a virtual display, a service) there is no accessibility bus either:
  // the toolkit and the web processes would each warn on stderr that they cannot reach it.
  if (!g_getenv("DBUS_SESSION_BUS_ADDRESS")) {
    g_setenv("GTK_A11Y", "none", FALSE);
    g_setenv("WEBKIT_A11Y_BUS_ADDRESS", "", FALSE);
  }
  if (!OpenDisplay()) {
    error = "no display to show the browser on (DISPLAY or WAYLAND_DISPLAY)";
    return false;
  }
  // The engine's sandbox needs the profile's folders to exist: one that cannot be made (a file in
  // the way, no rights) leaves the pages without stored data, not the browser without pages.
  const std::string cache = settings.cache_path;
  if (!cache.empty()) {
    const std::string data = cache + "/webkit/data", files = cache + "/webkit/cache";
    if (g_mkdir_with_parents(data.c_str(), 0700) == 0 && g_mkdir_with_parents(files.c_str(), 0700) == 0)
      networkSession = webkit_network_session_new(data.c_str(), files.c_str());
    else
      std::fprintf(stderr, "browser framework: the cache folder %s cannot be used (%s); pages keep no data\n",
                   cache.c_str(), g_strerror(errno));
  }
  if (!networkSession) networkSession = webkit_network_session_new_ephemeral();
  webContext = NewWebContext();
  if (!webContext) {
    error = "the web engine cannot be started";
    g_clear_object(&networkSession);
    return false;
  }
  // The engine keeps one list for its own texts and for what pages are told (navigator.language,
  // Accept-Language): the locale leads it, so that a page can speak the application's language, and
  // the accept-language list follows.
  std::vector<std::string> languages;
  if (!std::string(settings.locale).empty()) languages.push_back(settings.locale);
  for (const std::string& l : Languages(settings.accept_language_list))
    if (std::find(languages.begin(), languages.end(), l) == languages.end()) languages.push_back(l);
  if (!languages.empty()) {
    std::vector<const char*> list;
    for (const std::string& l : languages) list.push_back(l.c_str());
    list.push_back(nullptr);
    webkit_web_context_set_preferred_languages(webContext, list.data());
  }
  // The engine's web processes run sandboxed: what they read of ours must be let in.
  AddToSandbox(webContext, LibraryFolder(), true);
  AddToSandbox(webContext, FolderOf(SubProcessProgram(settings)), true);
  // The debugger lines of the web processes' start-up go to the file named for them: that file
  // alone is let in, made if need be (a device or anything else is not).
  if (const char* debug = std::getenv("MORVIA_DEBUG_OUTPUT"); debug && *debug) {
    int fd = open(debug, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
      webkit_web_context_add_path_to_sandbox(webContext, debug, FALSE);
    if (fd >= 0) close(fd);
  }
  g_signal_connect(webContext, "initialize-web-process-extensions", G_CALLBACK(OnInitializeExtensions), nullptr);
  if (startedCallback) startedCallback(webContext);
  return true;
}

void StopWebEngine() {
  if (webContext) g_object_unref(webContext);
  if (networkSession) g_object_unref(networkSession);
  webContext = nullptr;
  networkSession = nullptr;
  startedCallback = nullptr;
}

bool OpenDisplay() {
  static bool opened = gtk_init_check();
  return opened;
}

WebKitWebContext* WebContext() { return webContext; }

std::string SubProcessModule() { return SubProcessProgram(LastStart().settings) + ".so"; }
WebKitNetworkSession* WebSession() { return networkSession; }

}  // namespace cefrt
