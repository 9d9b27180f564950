// The bare engine, for bench/web.sh to set the web host's figures against in the same run: a
// WebKitGTK view and a web process extension (bare_ext.cpp) doing the same exchanges as web_bench
// with nothing of ours in between. Round trips one at a time (view message -> page function ->
// native function -> view), the same pipelined, and a 50 MB scene in a memfd into the page's
// ArrayBuffer.  Usage: bare_webkit EXTENSION_DIR [ROUND_TRIPS]
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>
#include <webkit/webkit.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Each function answers with exactly one pong, which is what lets Await count replies. The scene's
// answer carries the byte length that main checks.
const char* const kPage =
    "<script>function onPing() { pong('scene stl 684 bytes'); }"
    "function onScene(buffer) { pong('scene bin ' + buffer.byteLength + ' bytes'); }</script>";

GMainLoop* loop = nullptr;
// Both are running totals, never reset: after 5000 round trips, Await(20000) sets awaited to
// 25000.
int pongCount = 0, awaited = 0;
std::string last;

gboolean OnMessage(WebKitWebView*, WebKitUserMessage* message, gpointer) {
  if (std::strcmp(webkit_user_message_get_name(message), "pong") != 0) return FALSE;
  last = g_variant_get_string(webkit_user_message_get_parameters(message), nullptr);
  if (++pongCount >= awaited) g_main_loop_quit(loop);
  return TRUE;
}

void OnLoad(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED) g_main_loop_quit(loop);
}

// `dir` is argv[1], passed as the signal's user data. WebKit emits this signal before it starts a
// web process, so main connects it before creating the view.
void OnExtensions(WebKitWebContext* context, gpointer dir) {
  webkit_web_context_set_web_process_extensions_directory(context, static_cast<const char*>(dir));
}

// Call this after sending. Pongs are dispatched only while the loop runs, so none can be counted
// before awaited is set, however fast the page answers.
void Await(int pongs) {
  awaited = pongCount + pongs;
  g_main_loop_run(loop);
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !gtk_init_check()) {
    std::fprintf(stderr, "usage: bare_webkit EXTENSION_DIR [ROUND_TRIPS] (with a display)\n");
    return 1;
  }
  const int trips = argc > 2 ? std::atoi(argv[2]) : 5000;
  loop = g_main_loop_new(nullptr, FALSE);
  WebKitWebContext* context = webkit_web_context_new();
  // Lets the sandboxed web process read the extension's folder; TRUE makes it read-only.
  webkit_web_context_add_path_to_sandbox(context, argv[1], TRUE);
  g_signal_connect(context, "initialize-web-process-extensions", G_CALLBACK(OnExtensions), argv[1]);
  // The web context can only be given at construction, hence g_object_new with the property.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  g_signal_connect(view, "user-message-received", G_CALLBACK(OnMessage), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoad), nullptr);
  GtkWidget* window = gtk_window_new();
  gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(view));
  gtk_window_present(GTK_WINDOW(window));
  webkit_web_view_load_html(view, kPage, "about:blank");
  // Returns once OnLoad sees the load finish. Pinging earlier could find no onPing in the page.
  g_main_loop_run(loop);

  auto ping = [view] {
    webkit_web_view_send_message_to_page(view, webkit_user_message_new("ping", nullptr), nullptr, nullptr, nullptr);
  };
  auto start = Clock::now();
  for (int i = 0; i < trips; ++i) {
    ping();
    Await(1);
  }
  std::printf("bare engine round trips: %.0f per second\n", trips / Seconds(start));
  const int pipelined = 20000;
  start = Clock::now();
  // Nothing is received while these are queued; the replies are all taken in by Await, and the
  // time covers both parts.
  for (int i = 0; i < pipelined; ++i) ping();
  Await(pipelined);
  std::printf("bare engine pipelined: %.0f messages per second\n", pipelined / Seconds(start));

  const size_t size = 50u << 20;
  std::string bytes(size, '\0');
  // The bytes wrap modulo 256: index 8 gives 255, index 9 gives 286, stored as 30.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + 7);
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    // The clock covers creating and filling the memfd as well as the transfer and the page's
    // answer.
    start = Clock::now();
    int fd = memfd_create("scene", MFD_CLOEXEC);
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) return 1;
    void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    std::memcpy(map, bytes.data(), size);
    munmap(map, size);
    // The list takes ownership of fd, so there is no close here. The message holds its own
    // reference to the list, which is why ours can be dropped right after sending.
    GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);
    webkit_web_view_send_message_to_page(view,
                                         webkit_user_message_new_with_fd_list("scene", g_variant_new_uint64(size), fds),
                                         nullptr, nullptr, nullptr);
    g_object_unref(fds);
    Await(1);
    best = std::min(best, Seconds(start));
    // 50u << 20 is 52428800, so this text must change together with `size`.
    if (last != "scene bin 52428800 bytes") std::fprintf(stderr, "the page did not get the scene: %s\n", last.c_str());
  }
  std::printf("bare engine 50 MB scene: %.1f ms\n", best * 1000);
  gtk_window_destroy(GTK_WINDOW(window));
  g_object_unref(context);
  return 0;
}
