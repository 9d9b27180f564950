#pragma once
// What a page asks of the user's desktop besides downloads: JavaScript dialogs and beforeunload,
// print, permissions and fullscreen. Each goes to the client's handler when one of the
// application's own frames asked and the client has one; otherwise the safe answer is given at
// once and the engine's own window never opens. A foreign frame's request is refused and said on
// the console once per frame.

typedef struct _WebKitWebView WebKitWebView;

namespace cefrt {

class RequestingPage;

// Connects the view's request signals to `browser` (on the UI thread, as the view is made).
void ConnectPageRequests(RequestingPage* browser, WebKitWebView* view);

}  // namespace cefrt
