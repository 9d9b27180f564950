#pragma once
// Binary and list values: the argument lists of process messages. Created by the runtime library;
// Create() returns null while no framework library is loaded.

#include <vector>

#include "platform/cef/cef_types.h"

class CefBinaryValue : public virtual CefBaseRefCounted {
 public:
  // A value holding a copy of `size` bytes at `data`.
  static CefRefPtr<CefBinaryValue> Create(const void* data, size_t size);

  virtual bool IsValid() = 0;
  virtual bool IsOwned() = 0;
  virtual bool IsSame(CefRefPtr<CefBinaryValue> that) = 0;
  virtual bool IsEqual(CefRefPtr<CefBinaryValue> that) = 0;
  virtual CefRefPtr<CefBinaryValue> Copy() = 0;
  // The bytes, valid while the value lives; null for an empty value.
  virtual const void* GetRawData() = 0;
  virtual size_t GetSize() = 0;
  // Copies up to `buffer_size` bytes from `data_offset` into `buffer`; the number copied.
  virtual size_t GetData(void* buffer, size_t buffer_size, size_t data_offset) = 0;
};

// An ordered list of values. Getters of the wrong kind return that kind's empty value (false, 0,
// 0.0, "", null), as the framework's getters do. Setting past the end grows the list with nulls.
class CefListValue : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefListValue> Create();

  virtual bool IsValid() = 0;
  virtual bool IsOwned() = 0;
  virtual bool IsReadOnly() = 0;
  virtual bool IsSame(CefRefPtr<CefListValue> that) = 0;
  virtual bool IsEqual(CefRefPtr<CefListValue> that) = 0;
  virtual CefRefPtr<CefListValue> Copy() = 0;  // deep copy

  virtual bool SetSize(size_t size) = 0;
  virtual size_t GetSize() = 0;
  virtual bool Clear() = 0;
  virtual bool Remove(size_t index) = 0;
  virtual CefValueType GetType(size_t index) = 0;  // VTYPE_INVALID past the end

  virtual bool GetBool(size_t index) = 0;
  virtual int GetInt(size_t index) = 0;
  virtual double GetDouble(size_t index) = 0;  // an int entry reads as its number
  virtual CefString GetString(size_t index) = 0;
  virtual CefRefPtr<CefBinaryValue> GetBinary(size_t index) = 0;
  virtual CefRefPtr<CefListValue> GetList(size_t index) = 0;

  virtual bool SetNull(size_t index) = 0;
  virtual bool SetBool(size_t index, bool value) = 0;
  virtual bool SetInt(size_t index, int value) = 0;
  virtual bool SetDouble(size_t index, double value) = 0;
  virtual bool SetString(size_t index, const CefString& value) = 0;
  // Null values are refused. Binary values are immutable and shared.
  virtual bool SetBinary(size_t index, CefRefPtr<CefBinaryValue> value) = 0;
  // The list is held by reference; a list that would come to contain itself is refused.
  virtual bool SetList(size_t index, CefRefPtr<CefListValue> value) = 0;
};
