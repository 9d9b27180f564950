#pragma once
// What a page may ask of the user's desktop, each through a handler of the client's: downloads,
// JavaScript dialogs, print and permissions; and what the desktop gives a page: drops. Without a handler, or when the
// handler does not take a request, the framework's answer is the safe one: the download is cancelled before a byte is
// written, the dialog is not shown (alert returns, confirm gives false, prompt null), nothing is
// printed, the permission is denied. The engine's own windows for them never open. Requests of
// frames that are not the application's own never reach the client: the framework refuses them and
// says so on the page's console. Everything is called on the UI thread.

#include <cstdint>

#include "platform/cef/cef_browser.h"

// A download as the engine has it.
class CefDownloadItem : public virtual CefBaseRefCounted {
 public:
  virtual bool IsValid() = 0;
  virtual bool IsInProgress() = 0;
  virtual bool IsComplete() = 0;
  // Cancelled, or failed: the file is not there (a partial one is removed).
  virtual bool IsCanceled() = 0;
  virtual int64_t GetReceivedBytes() = 0;
  // -1 when the answer did not say.
  virtual int64_t GetTotalBytes() = 0;
  virtual uint32_t GetId() = 0;
  virtual CefString GetURL() = 0;
  // Where the download is written once complete (empty until the client has said).
  virtual CefString GetFullPath() = 0;
  // A file name without folders, control characters or a leading dot; "download" when the answer
  // names none.
  virtual CefString GetSuggestedFileName() = 0;
  virtual CefString GetMimeType() = 0;
};

class CefBeforeDownloadCallback : public virtual CefBaseRefCounted {
 public:
  // Writes the download to `download_path` (absolute, in an existing folder): into a temporary
  // file beside it first, which takes the name only when complete, and never in place of a file
  // that is there by then. `show_dialog` is kept for the API's shape: no dialog is shown.
  virtual void Continue(const CefString& download_path, bool show_dialog) = 0;
};

class CefDownloadItemCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Cancel() = 0;
};

class CefDownloadHandler : public virtual CefBaseRefCounted {
 public:
  // A page's download is about to start. True when the client takes it: it calls
  // `callback->Continue` before it returns (a download not continued then is cancelled). False
  // cancels it; no byte of it has been written.
  virtual bool OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                                const CefString& suggested_name, CefRefPtr<CefBeforeDownloadCallback> callback) = 0;
  // A continued download has made progress, or ended (complete, or cancelled or failed).
  virtual void OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                                 CefRefPtr<CefDownloadItemCallback> callback) {
    (void)browser, (void)download_item, (void)callback;
  }
};

enum cef_jsdialog_type_t {
  JSDIALOGTYPE_ALERT = 0,
  JSDIALOGTYPE_CONFIRM,
  JSDIALOGTYPE_PROMPT,
};

class CefJSDialogCallback : public virtual CefBaseRefCounted {
 public:
  // The user's answer: OK (`success`) or Cancel, and a prompt's text.
  virtual void Continue(bool success, const CefString& user_input) = 0;
};

class CefJSDialogHandler : public virtual CefBaseRefCounted {
 public:
  // alert(), confirm() or prompt() of one of the application's own pages. True when the client
  // shows it: it calls `callback` (at once or later; the page's script waits until then). False
  // with `suppress_message` set, or false: not shown (alert returns, confirm gives false, prompt
  // null).
  virtual bool OnJSDialog(CefRefPtr<CefBrowser> browser, const CefString& origin_url, cef_jsdialog_type_t dialog_type,
                          const CefString& message_text, const CefString& default_prompt_text,
                          CefRefPtr<CefJSDialogCallback> callback, bool& suppress_message) {
    (void)browser, (void)origin_url, (void)dialog_type, (void)message_text, (void)default_prompt_text, (void)callback;
    suppress_message = true;
    return false;
  }
  // The page asks whether the user really wants to leave it. True when the client asks the user
  // and calls `callback` (success: leave). False: the page is left.
  virtual bool OnBeforeUnloadDialog(CefRefPtr<CefBrowser> browser, const CefString& message_text, bool is_reload,
                                    CefRefPtr<CefJSDialogCallback> callback) {
    (void)browser, (void)message_text, (void)is_reload, (void)callback;
    return false;
  }
  // The page is gone or replaced: any dialog the client still shows for it can go.
  virtual void OnResetDialogState(CefRefPtr<CefBrowser> browser) { (void)browser; }
};

class CefPrintDialogCallback : public virtual CefBaseRefCounted {
 public:
  // Opens the desktop's print dialog for the page.
  virtual void Continue() = 0;
  virtual void Cancel() = 0;
};

class CefPrintHandler : public virtual CefBaseRefCounted {
 public:
  // One of the application's own pages called print(). True when the client decides: it calls
  // `callback` (at once or later). False: nothing is printed and no dialog opens.
  virtual bool OnPrintDialog(CefRefPtr<CefBrowser> browser, bool has_selection,
                             CefRefPtr<CefPrintDialogCallback> callback) {
    (void)browser, (void)has_selection, (void)callback;
    return false;
  }
};

// What a page asks to be allowed, as bits.
enum cef_permission_request_types_t {
  CEF_PERMISSION_TYPE_NONE = 0,
  CEF_PERMISSION_TYPE_CAMERA_STREAM = 1 << 0,
  CEF_PERMISSION_TYPE_MIC_STREAM = 1 << 1,
  CEF_PERMISSION_TYPE_DESKTOP_STREAM = 1 << 2,
  CEF_PERMISSION_TYPE_GEOLOCATION = 1 << 3,
  CEF_PERMISSION_TYPE_NOTIFICATIONS = 1 << 4,
  CEF_PERMISSION_TYPE_CLIPBOARD = 1 << 5,
  CEF_PERMISSION_TYPE_POINTER_LOCK = 1 << 6,
  CEF_PERMISSION_TYPE_STORAGE_ACCESS = 1 << 7,
  CEF_PERMISSION_TYPE_PROTECTED_MEDIA_IDENTIFIER = 1 << 8,
  CEF_PERMISSION_TYPE_DEVICE_INFO = 1 << 9,
};

enum cef_media_access_permission_types_t {
  CEF_MEDIA_PERMISSION_NONE = 0,
  CEF_MEDIA_PERMISSION_DEVICE_AUDIO_CAPTURE = 1 << 0,
  CEF_MEDIA_PERMISSION_DEVICE_VIDEO_CAPTURE = 1 << 1,
  CEF_MEDIA_PERMISSION_DESKTOP_VIDEO_CAPTURE = 1 << 3,
};

enum cef_permission_request_result_t {
  CEF_PERMISSION_RESULT_ACCEPT,
  CEF_PERMISSION_RESULT_DENY,
  CEF_PERMISSION_RESULT_DISMISS,
  CEF_PERMISSION_RESULT_IGNORE,
};

class CefPermissionPromptCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Continue(cef_permission_request_result_t result) = 0;
};

class CefMediaAccessCallback : public virtual CefBaseRefCounted {
 public:
  // `allowed_permissions`: the requested bits the client allows (all of them, or none is taken).
  virtual void Continue(uint32_t allowed_permissions) = 0;
  virtual void Cancel() = 0;
};

// Permission requests come to the client only while every frame the page has shown is one of the
// application's own: the engine does not say which frame asked, so a page with a frame of another
// origin (the news) is denied them all.
class CefPermissionHandler : public virtual CefBaseRefCounted {
 public:
  // Camera, microphone or the screen. True when the client decides through `callback`.
  virtual bool OnRequestMediaAccessPermission(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                              const CefString& requesting_origin, uint32_t requested_permissions,
                                              CefRefPtr<CefMediaAccessCallback> callback) {
    (void)browser, (void)frame, (void)requesting_origin, (void)requested_permissions, (void)callback;
    return false;
  }
  // Any other permission (`requested_permissions`: cef_permission_request_types_t bits). True when
  // the client decides through `callback`.
  virtual bool OnShowPermissionPrompt(CefRefPtr<CefBrowser> browser, uint64_t prompt_id,
                                      const CefString& requesting_origin, uint32_t requested_permissions,
                                      CefRefPtr<CefPermissionPromptCallback> callback) {
    (void)browser, (void)prompt_id, (void)requesting_origin, (void)requested_permissions, (void)callback;
    return false;
  }
};

// Drags from the desktop (a file manager's files, a link, text) over the browser's view. The
// engine never opens what is dropped as a page, and never hands a dropped file to a page: a frame
// under the pointer may be one of the web's. Called on the UI thread.
class CefDragHandler : public virtual CefBaseRefCounted {
 public:
  typedef cef_drag_operations_mask_t DragOperationsMask;
  // A drag from outside the browser has entered its view; `mask` is what its source allows. True
  // cancels it: nothing of it can be dropped. Otherwise the page sees it pass (the kinds of what it
  // carries, as any web page would) and its drop comes to OnDrop.
  virtual bool OnDragEnter(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> drag_data, DragOperationsMask mask) {
    (void)browser, (void)drag_data, (void)mask;
    return false;
  }
  // Not in CEF, whose application owns the window the view sits in: here the window is the
  // framework's, and it hands the drop on. The user has dropped `drag_data` on the view (its drag
  // was not cancelled). True when the client has taken it (it is the application's: a file to
  // open, say); false gives a link or text to the page, as a web page takes a drop (into a text
  // field, say). Files are never the page's: a drop of files not taken is refused.
  virtual bool OnDrop(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> drag_data, DragOperationsMask mask) {
    (void)browser, (void)drag_data, (void)mask;
    return false;
  }
};
