#include "platform/cef/runtime/browser/web_scheme.h"

#include <webkit/webkit.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <set>

#include "platform/cef/runtime/browser/resource_driver.h"
#include "platform/cef/runtime/browser/scheme_registry.h"
#include "platform/cef/runtime/browser/view_browser.h"
#include "platform/cef/runtime/browser/web_engine.h"
#include "platform/cef/runtime/common/net.h"
#include "platform/cef/runtime/common/process.h"

namespace cefrt {
namespace {

// One request from its arrival to the end of its body.
struct Job {
  GRef<WebKitURISchemeRequest> request;
  CefRefPtr<ViewBrowser> browser;
  CefRefPtr<CefRequest> cefRequest = new Request();
  CefRefPtr<CefResponse> response = new Response();
  CefRefPtr<CefResourceHandler> handler;
  std::string scheme, host;
  int64_t length = -1;
  bool opened = false;
  std::mutex mutex;  // the engine may read and close the body from different threads
  int64_t sent = 0;
  bool reported = false;

  // The client hears of the resource once, when its body has been read or the request failed.
  void Report() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (reported || !browser) return;
      reported = true;
    }
    CefRefPtr<CefRequest> r = cefRequest;
    CefRefPtr<CefResponse> a = response;
    const int64_t total = sent;
    browser->PostToClient([r, a, total](ViewBrowser& b) {
      if (CefRefPtr<CefRequestHandler> h = b.GetClient()->GetRequestHandler())
        h->OnResourceLoadComplete(&b, b.GetMainFrame(), r, a, total);
    });
  }
};

// The body as a stream the engine reads from: each read is a Read of the handler's, on the thread
// the engine reads on (a worker, as the stream is not pollable).
struct BodyStream {
  GInputStream parent;
  Job* job;
};
struct BodyStreamClass {
  GInputStreamClass parent;
};

G_DEFINE_TYPE(BodyStream, body_stream, G_TYPE_INPUT_STREAM)

gssize BodyRead(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error) {
  Job* job = reinterpret_cast<BodyStream*>(stream)->job;
  const int size = static_cast<int>(std::min<gsize>(count, INT_MAX));
  const int got = ReadResource(job->handler, static_cast<char*>(buffer), size);
  if (got < 0) {
    // The body ends in an error, not as if it were whole.
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, "the resource could not be read to its end");
    job->Report();
    return -1;
  }
  if (got == 0) {
    job->Report();
    return 0;
  }
  std::lock_guard<std::mutex> lock(job->mutex);
  job->sent += got;
  return got;
}

gboolean BodyClose(GInputStream* stream, GCancellable*, GError**) {
  Job* job = reinterpret_cast<BodyStream*>(stream)->job;
  bool whole;
  {
    std::lock_guard<std::mutex> lock(job->mutex);
    whole = job->reported;
  }
  if (!whole) job->handler->Cancel();  // the engine stopped reading early
  job->Report();
  return TRUE;
}

void BodyFinalize(GObject* object) {
  delete reinterpret_cast<BodyStream*>(object)->job;
  G_OBJECT_CLASS(body_stream_parent_class)->finalize(object);
}

void body_stream_class_init(BodyStreamClass* klass) {
  G_INPUT_STREAM_CLASS(klass)->read_fn = BodyRead;
  G_INPUT_STREAM_CLASS(klass)->close_fn = BodyClose;
  G_OBJECT_CLASS(klass)->finalize = BodyFinalize;
}

void body_stream_init(BodyStream* stream) { stream->job = nullptr; }

// On a worker thread: the factory's handler for the request, opened.
void OpenOnWorker(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* job = static_cast<Job*>(data);
  CefRefPtr<CefSchemeHandlerFactory> factory = FindSchemeHandlerFactory(job->scheme, job->host);
  job->handler = factory && job->browser
                     ? factory->Create(job->browser.get(), job->browser->GetMainFrame(), job->scheme, job->cefRequest)
                     : nullptr;
  if (!job->handler) {
    job->response->SetStatusText("net::ERR_UNKNOWN_URL_SCHEME");
  } else if (!OpenResource(job->handler, job->cefRequest, job->response, job->length)) {
    job->response->SetStatus(0);
    job->response->SetStatusText("net::ERR_FAILED");
  } else {
    job->opened = true;
  }
  g_task_return_boolean(task, TRUE);
}

// Back on the UI thread: the response and its body to the engine.
void OnOpened(GObject*, GAsyncResult* result, gpointer) {
  GTask* task = G_TASK(result);
  auto* job = static_cast<Job*>(g_task_get_task_data(task));
  // The job is ours from here: the stream owns it, or it goes now.
  WebKitURISchemeRequest* request = job->request.get();
  if (!job->opened) {
    GError* error =
        g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, job->response->GetStatusText().ToString().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    job->Report();
    delete job;
    return;
  }
  CefRefPtr<CefResponse> r = job->response;
  auto* stream = static_cast<BodyStream*>(g_object_new(body_stream_get_type(), nullptr));
  stream->job = job;
  WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(G_INPUT_STREAM(stream), job->length);
  const int status = r->GetStatus() > 0 ? r->GetStatus() : 200;
  const std::string statusText = r->GetStatusText();
  webkit_uri_scheme_response_set_status(answer, static_cast<guint>(status),
                                        statusText.empty() ? nullptr : statusText.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  CefHeaderMap map;
  r->GetHeaderMap(map);
  for (const auto& [name, value] : map)
    soup_message_headers_append(headers, name.ToString().c_str(), value.ToString().c_str());
  // The engine hands a page's fetch() the type only from the header fields, once any are set.
  const std::string mime = r->GetMimeType();
  if (!mime.empty()) {
    webkit_uri_scheme_response_set_content_type(answer, mime.c_str());
    if (!soup_message_headers_get_one(headers, "Content-Type"))
      soup_message_headers_replace(headers, "Content-Type", mime.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes them
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
  g_object_unref(stream);
}

void OnSchemeRequest(WebKitURISchemeRequest* request, gpointer) {
  auto* job = new Job();
  job->request = GRef<WebKitURISchemeRequest>(request);
  job->browser = ViewBrowser::Of(webkit_uri_scheme_request_get_web_view(request));
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  job->cefRequest->SetURL(uri ? uri : "");
  if (method) job->cefRequest->SetMethod(method);
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, headers);
    const char *name = nullptr, *value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value)) job->cefRequest->SetHeaderByName(name, value, false);
  }
  const std::string url = uri ? uri : "";
  job->scheme = SchemeKey(webkit_uri_scheme_request_get_scheme(request));
  size_t start = url.find("://");
  if (start != std::string::npos) {
    size_t end = url.find_first_of("/?#", start + 3);
    job->host = SchemeKey(url.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3));
  }
  GTask* task = g_task_new(nullptr, nullptr, OnOpened, nullptr);
  g_task_set_task_data(task, job, nullptr);  // always handed back to OnOpened
  g_task_run_in_thread(task, OpenOnWorker);
  g_object_unref(task);
}

WebKitWebContext* servedContext = nullptr;  // the context the schemes below are registered with
std::set<std::string> registeredSchemes;

// `scheme` to be served by the factories; false for one the engine serves itself.
bool Serve(WebKitWebContext* context, const std::string& scheme) {
  if (scheme.empty() || EngineScheme(scheme)) return false;
  if (context != servedContext) {
    servedContext = context;
    registeredSchemes.clear();
  }
  if (registeredSchemes.insert(scheme).second)
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), OnSchemeRequest, nullptr, nullptr);
  return true;
}

}  // namespace

void AddWebScheme(const std::string& scheme) {
  if (WebKitWebContext* context = WebContext()) Serve(context, SchemeKey(scheme));
}

void RegisterWebSchemes(WebKitWebContext* context) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const std::string& scheme : FactorySchemes()) Serve(context, scheme);
  for (const auto& [name, options] : LastStart().schemes) {
    const std::string scheme = SchemeKey(name.ToString());
    if (!Serve(context, scheme)) continue;
    if (options & CEF_SCHEME_OPTION_SECURE)
      webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    if (options & CEF_SCHEME_OPTION_CORS_ENABLED)
      webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    if (options & CEF_SCHEME_OPTION_LOCAL)
      webkit_security_manager_register_uri_scheme_as_local(security, scheme.c_str());
    if (options & CEF_SCHEME_OPTION_DISPLAY_ISOLATED)
      webkit_security_manager_register_uri_scheme_as_display_isolated(security, scheme.c_str());
  }
  // The application's own schemes are for its own pages alone: a page of another origin (the news)
  // cannot load their resources at all, not a script, a picture, a frame or a fetch, so it cannot
  // tell a file that is there from one that is not, nor run the application's scripts in a frame
  // of its own.
  for (const std::string& scheme : OwnSchemes())
    webkit_security_manager_register_uri_scheme_as_display_isolated(security, scheme.c_str());
}

}  // namespace cefrt
