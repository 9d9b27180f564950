#include "webhost/bridge/MvCefV8HandlerThreeJsFrame.h"

#include "webhost/bridge/MvCefUtils.h"

const TNativeEventsInfo ICefNativeEventsThreeJsFrame{
    "ICefNativeEventsThreeJsFrame",
    "ICefNativeEvents",
    {
        {"OnEntitySelected", {{"uuid", "string"}, {"Addr", "Integer"}, {"AddToSelection", "Boolean"}}},
        {"OnEntityTransformed", {{"uuid", "string"}, {"Addr", "Integer"}, {"JsonMatrix", "string"}}},
        {"OnViewSavedAsDataUrl", {{"DataUrl", "string"}, {"AsThumb", "Boolean"}}},
        {"OnSceneImageReady", {{"DataUrl", "string"}}},
        {"OnToggleDevTools", {}},
        {"OnRefreshSceneClick", {}},
        {"OnSaveSceneClick", {{"JsonScene", "string"}}},
        {"OnOptionsChanged", {{"JsonOptions", "string"}}},
    },
};

bool TCefV8HandlerThreeJsFrame::Execute(const CefString& name, CefRefPtr<CefV8Value>,
                                        const CefV8ValueList& arguments, CefRefPtr<CefV8Value>&, CefString&) {
  return SendNativeEvent(ICefNativeEventsThreeJsFrame, name, arguments);
}

std::string TCefV8HandlerThreeJsFrame::WebExtName() { return "ThreeJsViewerDlgEvents"; }

std::string SceneFileExtension(const std::string& path) {
  size_t last = path.find_last_of(".\\:");
  if (last == std::string::npos || path[last] != '.') return {};
  return path.substr(last + 1);
}

namespace {

using TArgs = CefRefPtr<CefListValue>;

CefRefPtr<CefV8Value> String(const TArgs& args, size_t i) { return CefV8Value::CreateString(args->GetString(i)); }
CefRefPtr<CefV8Value> Bool(const TArgs& args, size_t i) { return CefV8Value::CreateBool(args->GetBool(i)); }
CefRefPtr<CefV8Value> Int(const TArgs& args, size_t i) { return CefV8Value::CreateInt(args->GetInt(i)); }
CefRefPtr<CefV8Value> Double(const TArgs& args, size_t i) { return CefV8Value::CreateDouble(args->GetDouble(i)); }

// An array of the strings of the list at entry 0 (made in the entered context). An entry that is no
// list reads as an empty list, as the other getters read a wrong kind as their empty value.
CefRefPtr<CefV8Value> NameArray(const TArgs& args) {
  CefRefPtr<CefListValue> names = args->GetList(0);
  const int count = names ? static_cast<int>(names->GetSize()) : 0;
  CefRefPtr<CefV8Value> array = CefV8Value::CreateArray(count);
  if (!array) return CefV8Value::CreateUndefined();
  for (int i = 0; i < count; ++i) array->SetValue(i, CefV8Value::CreateString(names->GetString(size_t(i))));
  return array;
}

// An array buffer with its own copy of the bytes at entry 0, so the page may keep it after the
// message is gone. An entry that is no binary value reads as no bytes.
CefRefPtr<CefV8Value> SceneBuffer(const TArgs& args) {
  CefRefPtr<CefBinaryValue> data = args->GetBinary(0);
  const void* bytes = data ? data->GetRawData() : nullptr;
  const size_t size = bytes ? data->GetSize() : 0;
  CefRefPtr<CefV8Value> buffer = CefV8Value::CreateArrayBufferWithCopy(const_cast<void*>(bytes), size);
  return buffer ? buffer : CefV8Value::CreateUndefined();
}

// A plain object {x, y, z} from entries 0 to 2 (made in the entered context).
CefRefPtr<CefV8Value> CameraView(const TArgs& args) {
  CefRefPtr<CefV8Value> view = CefV8Value::CreateObject(nullptr, nullptr);
  if (!view) return CefV8Value::CreateUndefined();
  view->SetValue("x", Double(args, 0), V8_PROPERTY_ATTRIBUTE_NONE);
  view->SetValue("y", Double(args, 1), V8_PROPERTY_ATTRIBUTE_NONE);
  view->SetValue("z", Double(args, 2), V8_PROPERTY_ATTRIBUTE_NONE);
  return view;
}

// One browser message: its function, the exact entry count it needs (-1: any) and what it does in
// the main frame with the entries.
struct TBrowserFunction {
  const char* Name;
  int Required;
  void (*Act)(const CefRefPtr<CefFrame>& frame, const TArgs& args);
};

void Call(const CefRefPtr<CefFrame>& frame, const char* function, const TPageArguments& build) {
  CallPageFunction(frame, function, build);
}

const TBrowserFunction kBrowserFunctions[] = {
    {"loadSceneFromJson", 2,
     [](const CefRefPtr<CefFrame>& f, const TArgs& a) {
       Call(f, "loadSceneFromJson", [&] { return CefV8ValueList{String(a, 0), Bool(a, 1)}; });
     }},
    {"loadSceneFromFileString", 3,
     [](const CefRefPtr<CefFrame>& f, const TArgs& a) {
       Call(f, "loadSceneFromFileString", [&] { return CefV8ValueList{String(a, 0), String(a, 1), Bool(a, 2)}; });
     }},
    {"loadSceneFromBinaryData", 3,
     [](const CefRefPtr<CefFrame>& f, const TArgs& a) {
       Call(f, "loadSceneFromBinaryData", [&] { return CefV8ValueList{SceneBuffer(a), String(a, 1), Bool(a, 2)}; });
     }},
    {"loadSceneFromDisk", 2,
     [](const CefRefPtr<CefFrame>& f, const TArgs& a) {
       const std::string path = a->GetString(0);
       Call(f, "loadSceneFromDisk", [&] {
         return CefV8ValueList{CefV8Value::CreateString(path), CefV8Value::CreateString(SceneFileExtension(path)),
                               Bool(a, 1)};
       });
     }},
    {"InitEventListenersThreeJsFrm", -1,
     [](const CefRefPtr<CefFrame>& f, const TArgs&) {
       BindPageEventObject(f, TCefV8HandlerThreeJsFrame::WebExtName(), ICefNativeEventsThreeJsFrame);
     }},
    {"showLoadingProgress", -1, [](const CefRefPtr<CefFrame>& f, const TArgs&) { Call(f, "showLoadingProgress", {}); }},
    {"saveSceneAsImage", 1,
     [](const CefRefPtr<CefFrame>& f, const TArgs& a) {
       Call(f, "saveSceneAsImage", [&] { return CefV8ValueList{Bool(a, 0)}; });
     }},
    {"requestSceneImage", -1, [](const CefRefPtr<CefFrame>& f, const TArgs&) { Call(f, "requestSceneImage", {}); }},
    {"setConfiguration", 1,
     [](const CefRefPtr<CefFrame>& f, const TArgs& a) {
       Call(f, "setConfiguration", [&] { return CefV8ValueList{String(a, 0)}; });
     }},
    {"setDefaultConfiguration", 1,
     [](const CefRefPtr<CefFrame>& f, const TArgs& a) {
       Call(f, "setDefaultConfiguration", [&] { return CefV8ValueList{String(a, 0)}; });
     }},
    {"updateSceneObject", 1,
     [](const CefRefPtr<CefFrame>& f, const TArgs& a) {
       Call(f, "updateSceneObject", [&] { return CefV8ValueList{String(a, 0)}; });
     }},
    {"updateObjectMaterial", 2,
     [](const CefRefPtr<CefFrame>& f, const TArgs& a) {
       Call(f, "updateObjectMaterial", [&] { return CefV8ValueList{Int(a, 0), Int(a, 1)}; });
     }},
    {"updateCameraView", 3,
     [](const CefRefPtr<CefFrame>& f, const TArgs& a) {
       Call(f, "updateCameraView", [&] { return CefV8ValueList{CameraView(a)}; });
     }},
    {"updateCamera", 6,
     [](const CefRefPtr<CefFrame>& f, const TArgs& a) {
       Call(f, "updateCamera", [&] {
         return CefV8ValueList{Double(a, 0), Double(a, 1), Double(a, 2), Double(a, 3), Double(a, 4), Double(a, 5)};
       });
     }},
    {"highlightEntitiesByName", 1,
     [](const CefRefPtr<CefFrame>& f, const TArgs& a) {
       Call(f, "highlightEntitiesByName", [&] { return CefV8ValueList{NameArray(a)}; });
     }},
    {"zoomToEntitiesByName", 1,
     [](const CefRefPtr<CefFrame>& f, const TArgs& a) {
       Call(f, "zoomToEntitiesByName", [&] { return CefV8ValueList{NameArray(a)}; });
     }},
    {"setVisibilityByName", 3,
     [](const CefRefPtr<CefFrame>& f, const TArgs& a) {
       Call(f, "setVisibilityByName", [&] { return CefV8ValueList{NameArray(a), Bool(a, 1), Bool(a, 2)}; });
     }},
};

}  // namespace

bool TCefV8HandlerThreeJsFrame::HandleBrowserMessage(CefRefPtr<CefBrowser> browser,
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
