/*
 * Describes the welcome dialog's bridge as two constant tables and leaves the work in both
 * directions to shared functions. A page call on the extension object enters Execute, which passes
 * it on with the event table; a browser message enters HandleBrowserMessage, which has its
 * function looked up in the bridge record. The record points at the event table instead of copying
 * it, so both directions use the same events.
 */
#include "webhost/bridge/MvCefV8HandlerWelcomeDialog.h"

#include "webhost/bridge/page_calls.h"

const TNativeEventsInfo ICefNativeEventsWelcomeDialog{
    "ICefNativeEventsWelcomeDialog",
    "ICefNativeEvents",
    {
        {"OnBtnNewFileClick", {}},
        {"OnBtnFileOpenClick", {}},
        {"OnBtnQuickGuideClick", {}},
        {"OnBtnInnovationsClick", {}},
        {"OnBtnQuitProgramClick", {}},
        {"OnListItemFileDblClick", {{"FileName", "string"}}},
        {"OnListItemFileClick", {{"FileName", "string"}}},
        {"OnMenuFileOpenClick", {{"FileName", "string"}}},
        {"OnMenuFileReorgClick", {{"FileName", "string"}}},
        {"OnMenuFileRemoveClick", {{"FileName", "string"}}},
        {"OnMenuFileChangeDisplayClick", {{"isHorizontal", "Boolean"}}},
    },
};

bool TCefV8HandlerWelcomeDialog::Execute(const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
                                         CefRefPtr<CefV8Value>&, CefString&) {
  return SendNativeEvent(ICefNativeEventsWelcomeDialog, name, arguments);
}

using K = TPageArgKind;

// Where a count is given it matches the entry indexes read: FillRecentFilesList reads entries 0
// and 1, so it requires 2, and a message with 1 or 3 entries calls nothing.
const TBridgeInfo WelcomeDialogBridge{
    TCefV8HandlerWelcomeDialog::ClassName,
    &ICefNativeEventsWelcomeDialog,
    "welcomeDlgEvents",
    {
        {"InitEventListenersWelcomeDlg", -1, true, {}},
        {"showLoadingProgress", -1, false, {}},
        {"FillRecentFilesList", 2, false, {{"files", K::String, 0}, {"horizontal", K::Bool, 1}}},
        {"DoFilePreview", 1, false, {{"image", K::String, 0}}},
        {"DoFile3dPreview", 1, false, {{"model", K::String, 0}}},
        {"LoadNewsFrame", 1, false, {{"url", K::String, 0}}},
    },
    [] { return CefRefPtr<CefV8Handler>(new TCefV8HandlerWelcomeDialog); },
};

std::string TCefV8HandlerWelcomeDialog::WebExtName() { return WelcomeDialogBridge.webExtName; }

bool TCefV8HandlerWelcomeDialog::HandleBrowserMessage(CefRefPtr<CefBrowser> browser,
                                                      CefRefPtr<CefProcessMessage> message) {
  return HandleBridgeMessage(WelcomeDialogBridge, browser, message);
}
