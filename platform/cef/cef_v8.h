#pragma once
// JavaScript values, contexts, native handlers and extensions.
//
// All of it lives on the render process's main thread (TID_RENDERER): the engine belongs to the
// thread that first used it, and calls from any other thread fail (null, false, empty). Objects,
// arrays and array buffers belong to the current context (the entered one, or the running
// script's); made outside any context they belong to the engine's own global, and may still be
// handed to any context, since all contexts share one virtual machine.

#include <vector>

#include "platform/cef/cef_types.h"

class CefFrame;
class CefV8Value;
using CefV8ValueList = std::vector<CefRefPtr<CefV8Value>>;

// A JavaScript exception, reported to C++ instead of being thrown into it.
class CefV8Exception : public virtual CefBaseRefCounted {
 public:
  virtual CefString GetMessage() = 0;  // e.g. "Error: boom"
  virtual CefString GetScriptResourceName() = 0;
  virtual int GetLineNumber() = 0;  // 0 when unknown
};

// The C++ side of native functions. Return true when `name` was handled: `retval` becomes the call's
// result (undefined when left null) and a non-empty `exception` is thrown into the script instead.
class CefV8Handler : public virtual CefBaseRefCounted {
 public:
  virtual bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
                       CefRefPtr<CefV8Value>& retval, CefString& exception) = 0;
};

// Frees the memory handed to CefV8Value::CreateArrayBuffer. The engine keeps its own copy of the
// bytes (it never runs on memory it does not own), so this is called before CreateArrayBuffer
// returns.
class CefV8ArrayBufferReleaseCallback : public virtual CefBaseRefCounted {
 public:
  virtual void ReleaseBuffer(void* buffer) = 0;
};

// One JavaScript global: a frame's script context.
class CefV8Context : public virtual CefBaseRefCounted {
 public:
  // The context of the script now running (the caller of a native function), else the innermost
  // entered one; null when none.
  static CefRefPtr<CefV8Context> GetCurrentContext();
  // The innermost context entered with Enter(); null when none.
  static CefRefPtr<CefV8Context> GetEnteredContext();
  static bool InContext();

  virtual bool IsValid() = 0;  // false once its frame has gone
  virtual CefRefPtr<CefFrame> GetFrame() = 0;
  virtual CefRefPtr<CefV8Value> GetGlobal() = 0;
  // Enter and Exit pair up like brackets; values made in between belong to this context.
  virtual bool Enter() = 0;
  virtual bool Exit() = 0;
  virtual bool IsSame(CefRefPtr<CefV8Context> that) = 0;
  // Runs `code` as a script of this context. False with `exception` set when it throws.
  virtual bool Eval(const CefString& code, const CefString& script_url, int start_line, CefRefPtr<CefV8Value>& retval,
                    CefRefPtr<CefV8Exception>& exception) = 0;
};

// A JavaScript value, held for C++ (the engine cannot collect it while this object lives).
class CefV8Value : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefV8Value> CreateUndefined();
  static CefRefPtr<CefV8Value> CreateNull();
  static CefRefPtr<CefV8Value> CreateBool(bool value);
  static CefRefPtr<CefV8Value> CreateInt(int32_t value);
  static CefRefPtr<CefV8Value> CreateUInt(uint32_t value);
  static CefRefPtr<CefV8Value> CreateDouble(double value);
  static CefRefPtr<CefV8Value> CreateString(const CefString& value);
  // A plain object. Accessors and interceptors are not supported: pass null.
  static CefRefPtr<CefV8Value> CreateObject(std::nullptr_t accessor = nullptr, std::nullptr_t interceptor = nullptr);
  static CefRefPtr<CefV8Value> CreateArray(int length);
  // An array buffer holding a copy of the `length` bytes at `buffer`; `release_callback` gets
  // `buffer` back before this returns.
  static CefRefPtr<CefV8Value> CreateArrayBuffer(void* buffer, size_t length,
                                                 CefRefPtr<CefV8ArrayBufferReleaseCallback> release_callback);
  // An array buffer holding its own copy of `length` bytes at `buffer`.
  static CefRefPtr<CefV8Value> CreateArrayBufferWithCopy(void* buffer, size_t length);

  virtual bool IsValid() = 0;
  virtual bool IsUndefined() = 0;
  virtual bool IsNull() = 0;
  virtual bool IsBool() = 0;
  // Decided by value: 7 and 7.0 are ints; 7.5, 2^31 and -0 are not.
  virtual bool IsInt() = 0;
  virtual bool IsUInt() = 0;
  virtual bool IsDouble() = 0;  // any number
  virtual bool IsDate() = 0;
  virtual bool IsString() = 0;
  virtual bool IsObject() = 0;  // functions, arrays and array buffers included
  virtual bool IsArray() = 0;
  virtual bool IsArrayBuffer() = 0;
  virtual bool IsFunction() = 0;
  virtual bool IsSame(CefRefPtr<CefV8Value> that) = 0;  // the same object, or equal primitives

  virtual bool GetBoolValue() = 0;
  virtual int32_t GetIntValue() = 0;  // numbers convert as JavaScript's ToInt32
  virtual uint32_t GetUIntValue() = 0;
  virtual double GetDoubleValue() = 0;
  virtual CefString GetStringValue() = 0;  // empty unless IsString()

  // Objects. Keys are the own enumerable property names, in the engine's order.
  virtual bool HasValue(const CefString& key) = 0;
  virtual bool DeleteValue(const CefString& key) = 0;
  virtual CefRefPtr<CefV8Value> GetValue(const CefString& key) = 0;  // undefined when absent
  virtual CefRefPtr<CefV8Value> GetValue(int index) = 0;
  virtual bool SetValue(const CefString& key, CefRefPtr<CefV8Value> value, cef_v8_propertyattribute_t attribute) = 0;
  virtual bool SetValue(int index, CefRefPtr<CefV8Value> value) = 0;
  virtual bool GetKeys(std::vector<CefString>& keys) = 0;
  virtual int GetArrayLength() = 0;
  virtual size_t GetArrayBufferByteLength() = 0;
  virtual CefString GetFunctionName() = 0;

  // Calls this function with `object` as receiver (null: the global, as for a plain call) in the
  // function's own context. Null when it throws; the exception is kept, never thrown into C++.
  virtual CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments) = 0;
  virtual CefRefPtr<CefV8Value> ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context,
                                                           CefRefPtr<CefV8Value> object,
                                                           const CefV8ValueList& arguments) = 0;
  virtual bool HasException() = 0;
  virtual CefRefPtr<CefV8Exception> GetException() = 0;
  virtual bool ClearException() = 0;
};

// Registers JavaScript `javascript_code` under `extension_name`; it runs in every context created
// afterwards, before any page script. Its `native function NAME();` declarations call `handler`'s
// Execute with NAME. False when no library is loaded or the name is taken.
bool CefRegisterExtension(const CefString& extension_name, const CefString& javascript_code,
                          CefRefPtr<CefV8Handler> handler);
inline bool cef_register_extension(const CefString& extension_name, const CefString& javascript_code,
                                   CefRefPtr<CefV8Handler> handler) {
  return CefRegisterExtension(extension_name, javascript_code, handler);
}
