#pragma once
// Pages' downloads: the engine's network session hands each to the browser it came from, whose
// client decides (CefDownloadHandler). Without a handler, or when it does not continue, the download
// is cancelled when the engine asks where to write it, before a byte is written. A continued one is
// written beside its target and put in place once complete (download_file.h).

typedef struct _WebKitNetworkSession WebKitNetworkSession;

namespace cefrt {

// Takes every download of `session` from now on.
void TakeDownloads(WebKitNetworkSession* session);

}  // namespace cefrt
