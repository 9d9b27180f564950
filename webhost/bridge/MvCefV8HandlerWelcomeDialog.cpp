#include "webhost/bridge/MvCefV8HandlerWelcomeDialog.h"

#include "webhost/bridge/MvCefUtils.h"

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

bool TCefV8HandlerWelcomeDialog::Execute(const CefString& name, CefRefPtr<CefV8Value>,
                                         const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&) {
  return SendNativeEvent(ICefNativeEventsWelcomeDialog, name, arguments);
}

std::string TCefV8HandlerWelcomeDialog::WebExtName() { return "welcomeDlgEvents"; }

namespace {

using TArgs = CefRefPtr<CefListValue>;

CefRefPtr<CefV8Value> String(const TArgs& args, size_t i) { return CefV8Value::CreateString(args->GetString(i)); }

// One browser message: its function, the exact entry count it needs (-1: any) and what it does in
// the main frame with the entries.
struct TBrowserFunction {
  const char* Name;
  int Required;
  void (*Act)(const CefRefPtr<CefFrame>& frame, const TArgs& args);
};

const TBrowserFunction kBrowserFunctions[] = {
    {"InitEventListenersWelcomeDlg", -1,
     [](const CefRefPtr<CefFrame>& f, const TArgs&) {
       BindPageEventObject(f, TCefV8HandlerWelcomeDialog::WebExtName(), ICefNativeEventsWelcomeDialog);
     }},
    {"showLoadingProgress", -1,
     [](const CefRefPtr<CefFrame>& f, const TArgs&) { CallPageFunction(f, "showLoadingProgress"); }},
    {"FillRecentFilesList", 2,
     [](const CefRefPtr<CefFrame>& f, const TArgs& a) {
       CefRefPtr<CefV8Value> list = String(a, 0), horizontal = CefV8Value::CreateBool(a->GetBool(1));
       CallPageFunction(f, "FillRecentFilesList", [&] { return CefV8ValueList{list, horizontal}; });
     }},
    {"DoFilePreview", 1,
     [](const CefRefPtr<CefFrame>& f, const TArgs& a) {
       CallPageFunction(f, "DoFilePreview", [&] { return CefV8ValueList{String(a, 0)}; });
     }},
    {"DoFile3dPreview", 1,
     [](const CefRefPtr<CefFrame>& f, const TArgs& a) {
       CallPageFunction(f, "DoFile3dPreview", [&] { return CefV8ValueList{String(a, 0)}; });
     }},
    {"LoadNewsFrame", 1,
     [](const CefRefPtr<CefFrame>& f, const TArgs& a) {
       CallPageFunction(f, "LoadNewsFrame", [&] { return CefV8ValueList{String(a, 0)}; });
     }},
};

}  // namespace

bool TCefV8HandlerWelcomeDialog::HandleBrowserMessage(CefRefPtr<CefBrowser> browser,
                                                      CefRefPtr<CefProcessMessage> message) {
  if (!message) return false;
  const std::string function = GetMessageFunction(message->GetName());
  for (const TBrowserFunction& row : kBrowserFunctions) {
    if (!SameTextIgnoringCase(function, row.Name)) continue;
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    // A message without a list, or with a count the function does not take, is still this bridge's.
    if (!args || (row.Required >= 0 && args->GetSize() != size_t(row.Required))) return true;
    if (CefRefPtr<CefFrame> frame = browser ? browser->GetMainFrame() : nullptr) row.Act(frame, args);
    return true;
  }
  return false;
}
