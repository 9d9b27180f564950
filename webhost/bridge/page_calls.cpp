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

// `text` on the frame's console as an error (the host's display handler hears it), from inside its
// entered context.
void ReportOnConsole(const CefRefPtr<CefV8Value>& global, const std::string& text) {
  CefRefPtr<CefV8Value> console = global->GetValue("console");
  CefRefPtr<CefV8Value> error = console && console->IsObject() ? console->GetValue("error") : nullptr;
  if (error && error->IsFunction()) error->ExecuteFunction(console, {CefV8Value::CreateString(text)});
}

}  // namespace

void ReportToPage(CefRefPtr<CefFrame> frame, const std::string& text) {
  InFrameContext(frame, [&](const CefRefPtr<CefV8Value>& global) { ReportOnConsole(global, text); });
}

void CallPageFunction(CefRefPtr<CefFrame> frame, const std::string& functionName, const TPageArguments& buildArguments,
                      const std::string& messageName) {
  InFrameContext(frame, [&](const CefRefPtr<CefV8Value>& global) {
    CefRefPtr<CefV8Value> function = global->GetValue(functionName);
    if (!function || !function->IsFunction()) {
      // The integrator hears that the message went nowhere (the call's result is not used).
      if (!messageName.empty())
        ReportOnConsole(global, "the page has no function " + functionName + " for " + messageName);
      return;
    }
    function->ExecuteFunction(nullptr, buildArguments ? buildArguments() : CefV8ValueList());
    if (messageName.empty() || !function->HasException()) return;
    CefRefPtr<CefV8Exception> thrown = function->GetException();
    function->ClearException();
    std::string text = "the page function " + functionName + " threw";
    if (thrown) {
      text += ": " + thrown->GetMessage().ToString();
      const std::string where = thrown->GetScriptResourceName().ToString();
      if (!where.empty()) text += " (" + where + ":" + std::to_string(thrown->GetLineNumber()) + ")";
    }
    ReportOnConsole(global, text + ", for " + messageName);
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

namespace {

const char* KindWord(CefValueType type) {
  switch (type) {
    case VTYPE_NULL: return "null";
    case VTYPE_BOOL: return "bool";
    case VTYPE_INT: return "int";
    case VTYPE_DOUBLE: return "double";
    case VTYPE_STRING: return "string";
    case VTYPE_BINARY: return "binary";
    case VTYPE_DICTIONARY: return "dictionary";
    case VTYPE_LIST: return "list";
    default: return "nothing";
  }
}

// The entry kind a page argument is read from.
CefValueType EntryKind(TPageArgKind kind) {
  switch (kind) {
    case TPageArgKind::String:
    case TPageArgKind::FileExtension: return VTYPE_STRING;
    case TPageArgKind::Bool: return VTYPE_BOOL;
    case TPageArgKind::Int: return VTYPE_INT;
    case TPageArgKind::Double:
    case TPageArgKind::XyzObject: return VTYPE_DOUBLE;
    case TPageArgKind::ArrayBuffer: return VTYPE_BINARY;
    case TPageArgKind::StringArray: return VTYPE_LIST;
  }
  return VTYPE_INVALID;
}

// The kinds of `function`'s entries, in order (VTYPE_INVALID: any).
std::vector<CefValueType> EntryKinds(const TBrowserFunction& function) {
  std::vector<CefValueType> kinds(function.required > 0 ? size_t(function.required) : 0, VTYPE_INVALID);
  for (const TPageArg& arg : function.args) {
    const size_t span = arg.kind == TPageArgKind::XyzObject ? 3 : 1;
    for (size_t k = 0; k < span && size_t(arg.entry) + k < kinds.size(); ++k)
      kinds[size_t(arg.entry) + k] = EntryKind(arg.kind);
  }
  return kinds;
}

// Whether an entry of `got` is what a `wanted` one is: exactly, but an int is a number where a
// double is wanted (the host's whole numbers).
bool Fits(CefValueType wanted, CefValueType got) {
  return wanted == VTYPE_INVALID || wanted == got || (wanted == VTYPE_DOUBLE && got == VTYPE_INT);
}

std::string Described(const std::vector<CefValueType>& kinds) {
  std::string text = std::to_string(kinds.size()) + (kinds.size() == 1 ? " entry" : " entries");
  for (size_t i = 0; i < kinds.size(); ++i)
    text += std::string(i ? ", " : ": ") + (kinds[i] == VTYPE_INVALID ? "any" : KindWord(kinds[i]));
  return text;
}

// What is wrong with `entries` for `function` ("NAME takes 2 entries: string, bool (got 3: ...)"), or
// empty when they fit.
std::string EntriesProblem(const std::string& messageName, const TBrowserFunction& function,
                           const CefRefPtr<CefListValue>& entries) {
  if (function.required < 0) return {};
  const std::vector<CefValueType> wanted = EntryKinds(function);
  std::vector<CefValueType> got;
  for (size_t i = 0; entries && i < entries->GetSize(); ++i) got.push_back(entries->GetType(i));
  bool fits = got.size() == wanted.size();
  for (size_t i = 0; fits && i < got.size(); ++i) fits = Fits(wanted[i], got[i]);
  if (fits) return {};
  return messageName + " takes " + Described(wanted) + " (got " + Described(got) + "): it was not delivered";
}

}  // namespace

bool HandleBridgeMessage(const TBridgeInfo& bridge, CefRefPtr<CefBrowser> browser,
                         CefRefPtr<CefProcessMessage> message) {
  if (!message) return false;
  const std::string name = GetMessageFunction(message->GetName());
  for (const TBrowserFunction& function : bridge.functions) {
    if (!os::SameTextIgnoringCase(name, function.name)) continue;
    CefRefPtr<CefListValue> entries = message->GetArgumentList();
    CefRefPtr<CefFrame> frame = browser ? browser->GetMainFrame() : nullptr;
    if (!entries || !frame) return true;
    // Entries that do not fit are never read as something else: the message does not reach the
    // page, and the integrator hears why.
    if (const std::string problem = EntriesProblem(message->GetName(), function, entries); !problem.empty()) {
      ReportToPage(frame, problem);
      return true;
    }
    if (function.bindsEvents) {
      BindPageEventObject(frame, bridge.webExtName, *bridge.nativeEvents);
    } else {
      CallPageFunction(
          frame, function.name, [&] { return MakePageArguments(function, entries); }, message->GetName());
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
