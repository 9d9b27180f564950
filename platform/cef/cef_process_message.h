#pragma once
// A process message: a name and an argument list, sent between the browser and a render process.

#include "platform/cef/cef_values.h"

class CefProcessMessage : public virtual CefBaseRefCounted {
 public:
  // Null while no framework library is loaded.
  static CefRefPtr<CefProcessMessage> Create(const CefString& name);

  virtual bool IsValid() = 0;
  virtual bool IsReadOnly() = 0;
  virtual CefRefPtr<CefProcessMessage> Copy() = 0;  // deep copy of the arguments
  virtual CefString GetName() = 0;
  virtual CefRefPtr<CefListValue> GetArgumentList() = 0;  // never null for a created message
};
