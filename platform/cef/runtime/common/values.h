#pragma once
// Binary values, lists and process messages as the runtime holds them.
//
// Tests: platform/cef/values_test.cpp (through the API and the wire form) and
// runtime/common/user_message_test.cpp (between processes).

#include <memory>
#include <variant>
#include <vector>

#include "platform/cef/cef_process_message.h"
#include "platform/desktop/desktop.h"

namespace cefrt {

class BinaryValue : public CefBinaryValue {
 public:
  // A copy of the bytes.
  BinaryValue(const void* data, size_t size);
  // The bytes where they lie, in a read-only region that `region` keeps alive (a mapped message).
  BinaryValue(std::shared_ptr<const void> region, const void* data, size_t size)
      : region_(std::move(region)), data_(static_cast<const unsigned char*>(data)), size_(data ? size : 0) {}
  bool IsValid() override { return true; }
  bool IsOwned() override { return false; }
  bool IsSame(CefRefPtr<CefBinaryValue> that) override { return that.get() == this; }
  bool IsEqual(CefRefPtr<CefBinaryValue> that) override;
  CefRefPtr<CefBinaryValue> Copy() override;
  const void* GetRawData() override { return size_ ? data_ : nullptr; }
  size_t GetSize() override { return size_; }
  size_t GetData(void* buffer, size_t buffer_size, size_t data_offset) override;

 private:
  desktop::Buffer bytes_;               // owned bytes, or
  std::shared_ptr<const void> region_;  // the region they lie in
  const unsigned char* data_ = nullptr;
  size_t size_ = 0;
  IMPLEMENT_REFCOUNTING(BinaryValue);
};

class ListValue : public CefListValue {
 public:
  // One entry: the alternatives in the order of CefValueType, from VTYPE_NULL.
  using Entry =
      std::variant<std::monostate, bool, int, double, CefString, CefRefPtr<CefBinaryValue>, CefRefPtr<CefListValue>>;

  bool IsValid() override { return true; }
  bool IsOwned() override { return false; }
  bool IsReadOnly() override { return false; }
  bool IsSame(CefRefPtr<CefListValue> that) override { return that.get() == this; }
  bool IsEqual(CefRefPtr<CefListValue> that) override;
  CefRefPtr<CefListValue> Copy() override;
  bool SetSize(size_t size) override;
  size_t GetSize() override { return entries_.size(); }
  bool Clear() override;
  bool Remove(size_t index) override;
  CefValueType GetType(size_t index) override;
  bool GetBool(size_t index) override;
  int GetInt(size_t index) override;
  double GetDouble(size_t index) override;
  CefString GetString(size_t index) override;
  CefRefPtr<CefBinaryValue> GetBinary(size_t index) override;
  CefRefPtr<CefListValue> GetList(size_t index) override;
  bool SetNull(size_t index) override { return Set(index, std::monostate()); }
  bool SetBool(size_t index, bool value) override { return Set(index, value); }
  bool SetInt(size_t index, int value) override { return Set(index, value); }
  bool SetDouble(size_t index, double value) override { return Set(index, value); }
  bool SetString(size_t index, const CefString& value) override { return Set(index, value); }
  bool SetBinary(size_t index, CefRefPtr<CefBinaryValue> value) override;
  bool SetList(size_t index, CefRefPtr<CefListValue> value) override;
  // The text of a string entry where it lies, for reading without a copy; null for any other entry.
  const std::string* StringAt(size_t index) const {
    const Entry* entry = At(index);
    const CefString* text = entry ? std::get_if<CefString>(entry) : nullptr;
    return text ? &text->ToString() : nullptr;
  }

 private:
  bool Set(size_t index, Entry entry);
  const Entry* At(size_t index) const { return index < entries_.size() ? &entries_[index] : nullptr; }

  std::vector<Entry> entries_;
  IMPLEMENT_REFCOUNTING(ListValue);
};

class ProcessMessage : public CefProcessMessage {
 public:
  ProcessMessage(CefString name, CefRefPtr<CefListValue> arguments)
      : name_(std::move(name)), arguments_(std::move(arguments)) {}
  bool IsValid() override { return true; }
  bool IsReadOnly() override { return false; }
  CefRefPtr<CefProcessMessage> Copy() override { return new ProcessMessage(name_, arguments_->Copy()); }
  CefString GetName() override { return name_; }
  CefRefPtr<CefListValue> GetArgumentList() override { return arguments_; }

 private:
  CefString name_;
  CefRefPtr<CefListValue> arguments_;
  IMPLEMENT_REFCOUNTING(ProcessMessage);
};

inline CefRefPtr<CefProcessMessage> NewMessage(const CefString& name) {
  return new ProcessMessage(name, new ListValue());
}

}  // namespace cefrt
