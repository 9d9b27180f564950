#include "webhost/bridge/MvCefV8HandlerBase.h"

#include "webhost/bridge/MvCefUtils.h"

bool TCefV8HandlerBase::SendNativeEvent(const TNativeEventsInfo& nativeEvents, const CefString& name,
                                        const CefV8ValueList& arguments) {
  CefRefPtr<CefProcessMessage> message =
      CefProcessMessage::Create(MakeMessageName(GetNativeEventsName(nativeEvents), name));
  if (!message) return true;
  V8ArgumentsToList(arguments, message);
  // The frame whose script raised the event, which may be a sub-frame: the browser process tells
  // the frames apart by it.
  CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
  CefRefPtr<CefFrame> frame = context ? context->GetFrame() : nullptr;
  if (frame) frame->SendProcessMessage(PID_BROWSER, message);
  return true;
}

void V8ArgumentsToList(const CefV8ValueList& arguments, CefRefPtr<CefProcessMessage> message) {
  CefRefPtr<CefListValue> list = message->GetArgumentList();
  size_t index = list->GetSize();
  for (const CefRefPtr<CefV8Value>& value : arguments) {
    // The order matters: an integral number is an int before it is a double.
    if (!value) {
      list->SetNull(index);
    } else if (value->IsString()) {
      list->SetString(index, value->GetStringValue());
    } else if (value->IsInt()) {
      list->SetInt(index, value->GetIntValue());
    } else if (value->IsBool()) {
      list->SetBool(index, value->GetBoolValue());
    } else if (value->IsDouble()) {
      list->SetDouble(index, value->GetDoubleValue());
    } else {
      list->SetNull(index);
    }
    ++index;
  }
}

namespace {

// Runs `work` with the frame's context entered. A frame without a context that can be entered (a
// page that is gone, or not yet there) gets nothing.
template <class Work>
void InFrameContext(const CefRefPtr<CefFrame>& frame, Work work) {
  if (!frame) return;
  CefRefPtr<CefV8Context> context = frame->GetV8Context();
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
    if (!function || !function->IsFunction()) return;
    // Exceptions of the page are the page's business; the call's result is not used either.
    function->ExecuteFunction(nullptr, buildArguments ? buildArguments() : CefV8ValueList());
  });
}

void BindPageEventObject(CefRefPtr<CefFrame> frame, const std::string& webExtName,
                         const TNativeEventsInfo& nativeEvents) {
  InFrameContext(frame, [&](const CefRefPtr<CefV8Value>& global) {
    CefRefPtr<CefV8Value> pageEvents = global->GetValue(webExtName);
    std::vector<CefString> keys;
    if (!pageEvents || !pageEvents->GetKeys(keys)) return;
    CefRefPtr<CefV8Value> extension = global->GetValue(GetNativeEventsName(nativeEvents));
    for (const CefString& key : keys) {
      CefRefPtr<CefV8Value> member = extension ? extension->GetValue(key) : nullptr;
      if (!member) member = CefV8Value::CreateUndefined();
      pageEvents->SetValue(key, member, V8_PROPERTY_ATTRIBUTE_NONE);
    }
  });
}
