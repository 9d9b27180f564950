/*
 * Implements a block of bytes and a list of typed entries that may nest. The list's getters fetch
 * an entry through At and check which alternative it holds, falling back to a default when it does
 * not fit. SetBinary and SetList store through Set, which grows the list as needed. Nested lists
 * are held by reference, so SetList refuses cycles; the recursion in IsEqual, Copy and Reaches
 * depends on that to end.
 */
#include "platform/cef/runtime/common/values.h"

#include <algorithm>
#include <cstring>

namespace cefrt {

BinaryValue::BinaryValue(const void* data, size_t size) {
  if (!data || !size) return;
  // A scene the host sends is often tens of megabytes: fresh memory that fills fast.
  bytes_ = desktop::AllocateBuffer(size);
  std::memcpy(bytes_.get(), data, size);
  data_ = bytes_.get();
  size_ = size;
}

bool BinaryValue::IsEqual(CefRefPtr<CefBinaryValue> that) {
  if (!that || that->GetSize() != size_) return false;
  // Empty blocks are equal by size alone, since memcmp must not get a null pointer even for zero
  // bytes.
  return size_ == 0 || std::memcmp(that->GetRawData(), data_, size_) == 0;
}

CefRefPtr<CefBinaryValue> BinaryValue::Copy() { return new BinaryValue(data_, size_); }

size_t BinaryValue::GetData(void* buffer, size_t buffer_size, size_t data_offset) {
  if (!buffer || data_offset >= size_) return 0;
  // The offset is below size_ here, so the subtraction cannot wrap. With 10 bytes, offset 8 and
  // room for 5, 2 bytes are copied.
  size_t n = std::min(buffer_size, size_ - data_offset);
  std::memcpy(buffer, data_ + data_offset, n);
  return n;
}

bool ListValue::IsEqual(CefRefPtr<CefListValue> that) {
  if (!that || that->GetSize() != entries_.size()) return false;
  for (size_t i = 0; i < entries_.size(); ++i) {
    // Types must match before values do: an int 1 and a double 1.0 differ, although GetDouble
    // reads both as 1.0.
    if (that->GetType(i) != GetType(i)) return false;
    switch (GetType(i)) {
      case VTYPE_BOOL:
        if (that->GetBool(i) != GetBool(i)) return false;
        break;
      case VTYPE_INT:
        if (that->GetInt(i) != GetInt(i)) return false;
        break;
      case VTYPE_DOUBLE:
        if (that->GetDouble(i) != GetDouble(i)) return false;
        break;
      case VTYPE_STRING:
        if (that->GetString(i) != GetString(i)) return false;
        break;
      case VTYPE_BINARY:
        if (!GetBinary(i)->IsEqual(that->GetBinary(i))) return false;
        break;
      case VTYPE_LIST:
        if (!GetList(i)->IsEqual(that->GetList(i))) return false;
        break;
      default: break;
    }
  }
  return true;
}

CefRefPtr<CefListValue> ListValue::Copy() {
  CefRefPtr<ListValue> copy = new ListValue();
  copy->entries_ = entries_;
  // The assignment copied only references to nested lists, so each is replaced by its own deep
  // copy; otherwise a change in the copy would show in the original. Binaries remain shared.
  for (Entry& e : copy->entries_) {
    if (auto* list = std::get_if<CefRefPtr<CefListValue>>(&e)) *list = (*list)->Copy();
  }
  return copy.get();
}

bool ListValue::SetSize(size_t size) {
  // Growing appends entries of the first alternative, which GetType reports as VTYPE_NULL.
  entries_.resize(size);
  return true;
}

bool ListValue::Clear() {
  entries_.clear();
  return true;
}

bool ListValue::Remove(size_t index) {
  if (index >= entries_.size()) return false;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

// The type is computed from the alternative's position, so reordering Entry changes what is
// reported.
CefValueType ListValue::GetType(size_t index) {
  const Entry* e = At(index);
  if (!e) return VTYPE_INVALID;
  // The alternatives follow CefValueType from VTYPE_NULL, except that lists skip VTYPE_DICTIONARY.
  return std::holds_alternative<CefRefPtr<CefListValue>>(*e) ? VTYPE_LIST
                                                             : static_cast<CefValueType>(VTYPE_NULL + e->index());
}

bool ListValue::GetBool(size_t index) {
  const Entry* e = At(index);
  return e && std::holds_alternative<bool>(*e) && std::get<bool>(*e);
}

int ListValue::GetInt(size_t index) {
  const Entry* e = At(index);
  return e && std::holds_alternative<int>(*e) ? std::get<int>(*e) : 0;
}

double ListValue::GetDouble(size_t index) {
  const Entry* e = At(index);
  if (e && std::holds_alternative<double>(*e)) return std::get<double>(*e);
  // An int is widened, so 3 reads as 3.0; GetInt does not convert a double and gives 0.
  return e && std::holds_alternative<int>(*e) ? std::get<int>(*e) : 0.0;
}

CefString ListValue::GetString(size_t index) {
  const Entry* e = At(index);
  return e && std::holds_alternative<CefString>(*e) ? std::get<CefString>(*e) : CefString();
}

CefRefPtr<CefBinaryValue> ListValue::GetBinary(size_t index) {
  const Entry* e = At(index);
  return e && std::holds_alternative<CefRefPtr<CefBinaryValue>>(*e) ? std::get<CefRefPtr<CefBinaryValue>>(*e) : nullptr;
}

CefRefPtr<CefListValue> ListValue::GetList(size_t index) {
  const Entry* e = At(index);
  return e && std::holds_alternative<CefRefPtr<CefListValue>>(*e) ? std::get<CefRefPtr<CefListValue>>(*e) : nullptr;
}

// Null is refused because IsEqual calls through a stored binary without checking it.
bool ListValue::SetBinary(size_t index, CefRefPtr<CefBinaryValue> value) { return value && Set(index, value); }

namespace {
// Whether `list` is `target` or holds it at any depth.
bool Reaches(CefListValue* list, CefListValue* target) {
  // Compares identity, not content: an equal but separate list is no cycle.
  if (list == target) return true;
  for (size_t i = 0; i < list->GetSize(); ++i) {
    CefRefPtr<CefListValue> inner = list->GetList(i);
    if (inner && Reaches(inner.get(), target)) return true;
  }
  return false;
}
}  // namespace

bool ListValue::SetList(size_t index, CefRefPtr<CefListValue> value) {
  // Checked before storing: if a holds b, putting a into b returns false and leaves b unchanged.
  if (!value || Reaches(value.get(), this)) return false;
  return Set(index, value);
}

bool ListValue::Set(size_t index, Entry entry) {
  // Writing index 5 of a 2-entry list makes it 6 long, with null entries at 2 to 4.
  if (index >= entries_.size()) entries_.resize(index + 1);
  entries_[index] = std::move(entry);
  return true;
}

}  // namespace cefrt
