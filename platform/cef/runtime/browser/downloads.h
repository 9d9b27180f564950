#pragma once
// Pages' downloads: the engine's network session hands each to the browser it came from, whose
// client decides (CefDownloadHandler). Without a handler, or when it does not continue, the download
// is cancelled when the engine asks where to write it, before a byte is written. A continued one is
// written beside its target and put in place once complete (download_file.h).

#include "platform/cef/runtime/browser/requesting_page.h"

typedef struct _WebKitNetworkSession WebKitNetworkSession;
typedef struct _WebKitWebView WebKitWebView;

namespace cefrt {

// Takes every download of `session` from now on (once for a session), each to the page `find`
// gives for its view (none: cancelled).
void TakeDownloads(WebKitNetworkSession* session, CefRefPtr<RequestingPage> (*find)(WebKitWebView* view));

}  // namespace cefrt
