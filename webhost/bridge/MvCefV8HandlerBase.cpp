#include "webhost/bridge/MvCefV8HandlerBase.h"

#include <algorithm>

#include "webhost/bridge/MvCefUtils.h"

bool TCefV8HandlerBase::SendNativeEvent(const TNativeEventsInfo& nativeEvents, const CefString& name,
                                        const CefV8ValueList& arguments) {
  // An event carries exactly the entries it declares, however its native function was reached: the
  // host reads them by position and trusts their number. A name the interface does not declare
  // raises nothing.
  const std::string event = name.ToString();
  auto declared = std::find_if(nativeEvents.events.begin(), nativeEvents.events.end(),
                               [&](const TNativeEventInfo& e) { return e.name == event; });
  if (declared == nativeEvents.events.end()) return true;
  CefRefPtr<CefProcessMessage> message =
      CefProcessMessage::Create(MakeMessageName(GetNativeEventsName(nativeEvents), name));
  if (!message) return true;
  CefV8ValueList entries(arguments.begin(), arguments.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                    arguments.size(), declared->params.size())));
  while (entries.size() < declared->params.size()) entries.push_back(CefV8Value::CreateUndefined());
  V8ArgumentsToList(entries, message);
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
