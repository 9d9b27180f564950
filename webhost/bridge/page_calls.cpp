/*
 * Turns a browser message into an action on the page. HandleBridgeMessage finds the message's
 * function in the bridge's table, checks the number of entries, and then either binds the page's
 * event object or calls the page function. Both actions run through InFrameContext, because V8
 * values may only be made and used while a context is entered. That is why the arguments travel as
 * a callback: they are built inside the context, once the page function is found.
 */
#include "webhost/bridge/page_calls.h"

#include <vector>

#include "platform/os/os.h"
#include "webhost/bridge/MvCefUtils.h"

namespace {

// Runs `work` with the frame's context entered. A frame without a context that can be entered (a
// page that is gone, or not yet there) gets nothing.
template <class Work>
void InFrameContext(const CefRefPtr<CefFrame>& frame, Work work) {
  if (!frame) return;
  CefRefPtr<CefV8Context> context = frame->GetV8Context();
  // Exit below must pair with exactly one successful Enter, so the early returns all come before
  // or at this point. A return added further down would leave the context entered.
  if (!context || !context->Enter()) return;
  CefRefPtr<CefV8Value> global = context->GetGlobal();
  if (global) work(global);
  context->Exit();
}

}  // namespace

void CallPageFunction(CefRefPtr<CefFrame> frame, const std::string& functionName,
                      const TPageArguments& buildArguments) {
  InFrameContext(frame, [&](const CefRefPtr<CefV8Value>& global) {
    CefRefPtr<CefV8Value> function = global->GetValue(functionName);
    // A page that does not define the function is passed over silently, and buildArguments is not
    // run for it.
    if (!function || !function->IsFunction()) return;
    // Exceptions of the page are the page's business; the call's result is not used either.
    function->ExecuteFunction(nullptr, buildArguments ? buildArguments() : CefV8ValueList());
  });
}

std::string SceneFileExtension(const std::string& path) {
  // Stopping at a backslash or colon as well keeps a dot in a folder name from counting:
  // "C:\a.b\scene" stops at the last backslash and gives an empty result, while "C:\a\scene.obj"
  // gives "obj", without the dot.
  size_t last = path.find_last_of(".\\:");
  if (last == std::string::npos || path[last] != '.') return {};
  return path.substr(last + 1);
}

namespace {

// An array of the strings of the list `names` (made in the entered context); none: an empty one.
CefRefPtr<CefV8Value> StringArray(const CefRefPtr<CefListValue>& names) {
  const int count = names ? static_cast<int>(names->GetSize()) : 0;
  CefRefPtr<CefV8Value> array = CefV8Value::CreateArray(count);
  if (!array) return CefV8Value::CreateUndefined();
  for (int i = 0; i < count; ++i) array->SetValue(i, CefV8Value::CreateString(names->GetString(size_t(i))));
  return array;
}

// An array buffer with its own copy of `data`'s bytes, so the page may keep it after the message is
// gone; none: no bytes.
CefRefPtr<CefV8Value> ArrayBufferCopy(const CefRefPtr<CefBinaryValue>& data) {
  const void* bytes = data ? data->GetRawData() : nullptr;
  // The size is asked for only when there are bytes, so a null pointer always goes with size 0.
  const size_t size = bytes ? data->GetSize() : 0;
  CefRefPtr<CefV8Value> buffer = CefV8Value::CreateArrayBufferWithCopy(const_cast<void*>(bytes), size);
  return buffer ? buffer : CefV8Value::CreateUndefined();
}

CefRefPtr<CefV8Value> XyzObject(const CefRefPtr<CefListValue>& entries, size_t first) {
  CefRefPtr<CefV8Value> view = CefV8Value::CreateObject(nullptr, nullptr);
  if (!view) return CefV8Value::CreateUndefined();
  const char* const axes[] = {"x", "y", "z"};
  // With `first` 3, x, y and z come from entries 3, 4 and 5.
  for (size_t i = 0; i < 3; ++i)
    view->SetValue(axes[i], CefV8Value::CreateDouble(entries->GetDouble(first + i)), V8_PROPERTY_ATTRIBUTE_NONE);
  return view;
}

// Needs an entered context and a non-null list; HandleBridgeMessage has returned before this if
// the list is null. The table's kind picks the getter, and the entry's actual type is not checked
// here.
CefRefPtr<CefV8Value> MakePageArgument(const TPageArg& arg, const CefRefPtr<CefListValue>& entries) {
  const size_t i = static_cast<size_t>(arg.entry);
  switch (arg.kind) {
    case TPageArgKind::String: return CefV8Value::CreateString(entries->GetString(i));
    case TPageArgKind::Bool: return CefV8Value::CreateBool(entries->GetBool(i));
    case TPageArgKind::Int: return CefV8Value::CreateInt(entries->GetInt(i));
    case TPageArgKind::Double: return CefV8Value::CreateDouble(entries->GetDouble(i));
    case TPageArgKind::ArrayBuffer: return ArrayBufferCopy(entries->GetBinary(i));
    case TPageArgKind::StringArray: return StringArray(entries->GetList(i));
    case TPageArgKind::FileExtension:
      return CefV8Value::CreateString(SceneFileExtension(entries->GetString(i).ToString()));
    case TPageArgKind::XyzObject: return XyzObject(entries, i);
  }
  return CefV8Value::CreateUndefined();
}

}  // namespace

CefV8ValueList MakePageArguments(const TBrowserFunction& function, CefRefPtr<CefListValue> entries) {
  CefV8ValueList values;
  // An argument's position follows the order of the table's args, not their entry numbers, and
  // each arg adds exactly one value, so a failed conversion cannot shift the ones after it.
  for (const TPageArg& arg : function.args) values.push_back(MakePageArgument(arg, entries));
  return values;
}

bool HandleBridgeMessage(const TBridgeInfo& bridge, CefRefPtr<CefBrowser> browser,
                         CefRefPtr<CefProcessMessage> message) {
  if (!message) return false;
  const std::string name = GetMessageFunction(message->GetName());
  for (const TBrowserFunction& function : bridge.functions) {
    // The first matching row decides, so a second row whose name differs only in letter case would
    // never be reached.
    if (!os::SameTextIgnoringCase(name, function.name)) continue;
    CefRefPtr<CefListValue> entries = message->GetArgumentList();
    // True means that the message belongs to this bridge, not that the page was called.
    // DoFilePreview, which requires 1, ends here when it gets 0 or 2 entries; a required count of
    // -1 skips the comparison.
    if (!entries || (function.required >= 0 && entries->GetSize() != size_t(function.required))) return true;
    CefRefPtr<CefFrame> frame = browser ? browser->GetMainFrame() : nullptr;
    if (!frame) return true;
    if (function.bindsEvents) {
      BindPageEventObject(frame, bridge.webExtName, *bridge.nativeEvents);
    } else {
      // Uses the table's spelling, since JavaScript names are case-sensitive and the message's may
      // differ. Capturing by reference works because CallPageFunction runs the callback, if at
      // all, before it returns.
      CallPageFunction(frame, function.name, [&] { return MakePageArguments(function, entries); });
    }
    return true;
  }
  return false;
}

void BindPageEventObject(CefRefPtr<CefFrame> frame, const std::string& webExtName,
                         const TNativeEventsInfo& nativeEvents) {
  InFrameContext(frame, [&](const CefRefPtr<CefV8Value>& global) {
    CefRefPtr<CefV8Value> pageEvents = global->GetValue(webExtName);
    std::vector<CefString> keys;
    // The page chooses its events by the keys it has defined: an event without a key is not added,
    // and a missing event object leaves nothing to bind.
    if (!pageEvents || !pageEvents->GetKeys(keys)) return;
    CefRefPtr<CefV8Value> extension = global->GetValue(GetNativeEventsName(nativeEvents));
    for (const CefString& key : keys) {
      CefRefPtr<CefV8Value> member = extension ? extension->GetValue(key) : nullptr;
      // A key for which no member is obtained, or every key if the extension object is missing, is
      // overwritten with undefined and does not keep the page's earlier value.
      if (!member) member = CefV8Value::CreateUndefined();
      pageEvents->SetValue(key, member, V8_PROPERTY_ATTRIBUTE_NONE);
    }
  });
}
