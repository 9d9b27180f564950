// The bare engine's side of bare_webkit (see bare_webkit.cpp): a web process extension that hands
// the view's messages to a page function and the page's calls back to the view, nothing else.
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>
#include <webkit/webkit-web-process-extension.h>

#include <cstring>

namespace {

// Set when a page is created and read by Pong. The pointer is borrowed, with no reference taken,
// and a later page replaces an earlier one.
WebKitWebPage* webPage = nullptr;
// Holds its own reference, swapped each time the main frame's window object is cleared.
JSCContext* mainContext = nullptr;  // the main frame's global

// pong(text): the page's answer, to the view.
JSCValue* Pong(GPtrArray* args, gpointer) {
  JSCContext* context = jsc_context_get_current();
  // Both branches give a heap string, so one g_free covers a call with no argument too.
  char* text = args->len > 0 ? jsc_value_to_string(JSC_VALUE(g_ptr_array_index(args, 0))) : g_strdup("");
  if (webPage)
    webkit_web_page_send_message_to_view(webPage, webkit_user_message_new("pong", g_variant_new_string(text)), nullptr,
                                         nullptr, nullptr);
  g_free(text);
  return jsc_value_new_undefined(context);
}

// Runs for each new window object, before the page's own scripts, so `pong` is there when they
// call it. Subframes are skipped and never replace mainContext.
void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  if (mainContext) g_object_unref(mainContext);
  mainContext = JSC_CONTEXT(g_object_ref(context));
  JSCValue* pong = jsc_value_new_function_variadic(context, "pong", G_CALLBACK(Pong), nullptr, nullptr, JSC_TYPE_VALUE);
  jsc_context_set_value(context, "pong", pong);
  g_object_unref(pong);
  g_object_unref(context);
}

// "ping": onPing(); "scene" (a memfd): onScene(an ArrayBuffer copied from it).
gboolean OnMessage(WebKitWebPage*, WebKitUserMessage* message, gpointer) {
  JSCContext* context = mainContext;
  // Until the main frame has had its window object there is nothing to call into; FALSE leaves the
  // message unhandled.
  if (!context) return FALSE;
  const char* name = webkit_user_message_get_name(message);
  if (std::strcmp(name, "ping") == 0) {
    JSCValue* f = jsc_context_get_value(context, "onPing");
    JSCValue* r = jsc_value_function_call(f, G_TYPE_NONE);
    g_object_unref(r);
    g_object_unref(f);
  } else if (std::strcmp(name, "scene") == 0) {
    // The size comes as the message's uint64 parameter and must match the type read here; the
    // memfd is entry 0 of its descriptor list.
    const guint64 size = g_variant_get_uint64(webkit_user_message_get_parameters(message));
    int fd = g_unix_fd_list_get(webkit_user_message_get_fd_list(message), 0, nullptr);
    void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // g_unix_fd_list_get returned a duplicate that belongs to this function. The mapping outlives
    // the close.
    close(fd);
    JSCValue* array = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, size);
    gsize length = 0;
    // The array has its own memory, so the mapping can go before the page sees the data.
    std::memcpy(jsc_value_typed_array_get_data(array, &length), data, size);
    munmap(data, size);
    JSCValue* buffer = jsc_value_typed_array_get_buffer(array);
    JSCValue* f = jsc_context_get_value(context, "onScene");
    // Arguments are type and value pairs ended by G_TYPE_NONE.
    JSCValue* r = jsc_value_function_call(f, JSC_TYPE_VALUE, buffer, G_TYPE_NONE);
    g_object_unref(r);
    g_object_unref(f);
    g_object_unref(buffer);
    g_object_unref(array);
  }
  return TRUE;
}

void OnPageCreated(WebKitWebProcessExtension*, WebKitWebPage* page, gpointer) {
  webPage = page;
  g_signal_connect(page, "user-message-received", G_CALLBACK(OnMessage), nullptr);
}

}  // namespace

// WebKit finds this entry point by its exact exported name.
extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize(WebKitWebProcessExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(OnWindowObjectCleared),
                   nullptr);
}
