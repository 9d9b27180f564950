#pragma once
// The foundation of the browser framework API: reference counting, CefRefPtr and CefString.
// Objects on both sides of the framework boundary (ours and the runtime library's) are reference
// counted and reached through CefRefPtr; an object handed to the framework belongs to it from then on.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

// Every framework object. Release() deletes the object when the last reference goes away, inside the
// module that created it, so objects may cross the boundary to the runtime library freely.
class CefBaseRefCounted {
 public:
  virtual void AddRef() const = 0;
  // True when this call deleted the object.
  virtual bool Release() const = 0;
  virtual bool HasOneRef() const = 0;
  virtual bool HasAtLeastOneRef() const = 0;

 protected:
  virtual ~CefBaseRefCounted() = default;
};

// A thread-safe counter for implementations of CefBaseRefCounted; see IMPLEMENT_REFCOUNTING.
class CefRefCount {
 public:
  void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
  bool Release() const { return count_.fetch_sub(1, std::memory_order_acq_rel) == 1; }
  bool HasOneRef() const { return count_.load(std::memory_order_acquire) == 1; }
  bool HasAtLeastOneRef() const { return count_.load(std::memory_order_acquire) >= 1; }

 private:
  mutable std::atomic<int> count_{0};
};

// Put in the body of a class that implements a framework interface.
#define IMPLEMENT_REFCOUNTING(ClassName)                                          \
 public:                                                                          \
  void AddRef() const override { refCount_.AddRef(); }                            \
  bool Release() const override {                                                 \
    if (refCount_.Release()) {                                                    \
      delete static_cast<const ClassName*>(this);                                 \
      return true;                                                                \
    }                                                                             \
    return false;                                                                 \
  }                                                                               \
  bool HasOneRef() const override { return refCount_.HasOneRef(); }               \
  bool HasAtLeastOneRef() const override { return refCount_.HasAtLeastOneRef(); } \
                                                                                  \
 private:                                                                         \
  CefRefCount refCount_

// A counted reference. Null is an ordinary value: the framework returns it for every failure.
template <class T>
class CefRefPtr {
 public:
  CefRefPtr() = default;
  CefRefPtr(std::nullptr_t) {}
  CefRefPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  CefRefPtr(const CefRefPtr& other) : CefRefPtr(other.p_) {}
  template <class U>
  CefRefPtr(const CefRefPtr<U>& other) : CefRefPtr(other.get()) {}
  CefRefPtr(CefRefPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ~CefRefPtr() {
    if (p_) p_->Release();
  }
  CefRefPtr& operator=(CefRefPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  operator T*() const { return p_; }

 private:
  T* p_ = nullptr;
};

// A pointer the callee must not keep beyond the call (the framework's raw-pointer parameters).
template <class T>
using CefRawPtr = T*;

// Text of the framework API. Held as UTF-8; wide text is converted on the way in and out.
class CefString {
 public:
  CefString() = default;
  CefString(const char* text) : text_(text ? text : "") {}
  CefString(std::string text) : text_(std::move(text)) {}
  CefString(const std::wstring& text);  // UTF-16 (Windows) or UTF-32 wide text
  CefString(const wchar_t* text) : CefString(std::wstring(text ? text : L"")) {}

  const std::string& ToString() const { return text_; }
  std::wstring ToWString() const;
  operator const std::string&() const { return text_; }
  const char* c_str() const { return text_.c_str(); }
  size_t length() const { return text_.length(); }
  bool empty() const { return text_.empty(); }
  void clear() { text_.clear(); }

  friend bool operator==(const CefString& a, const CefString& b) { return a.text_ == b.text_; }
  friend bool operator!=(const CefString& a, const CefString& b) { return a.text_ != b.text_; }
  friend bool operator<(const CefString& a, const CefString& b) { return a.text_ < b.text_; }

 private:
  std::string text_;
};

inline CefString::CefString(const std::wstring& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = static_cast<uint32_t>(text[i]);
    if (sizeof(wchar_t) == 2 && c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
      uint32_t low = static_cast<uint32_t>(text[i + 1]);
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (c < 0x80) {
      text_ += static_cast<char>(c);
    } else if (c < 0x800) {
      text_ += static_cast<char>(0xC0 | (c >> 6));
      text_ += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      text_ += static_cast<char>(0xE0 | (c >> 12));
      text_ += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text_ += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      text_ += static_cast<char>(0xF0 | (c >> 18));
      text_ += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      text_ += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text_ += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
}

// Malformed UTF-8 bytes become U+FFFD rather than failing: text on this path is for display.
inline std::wstring CefString::ToWString() const {
  std::wstring out;
  const auto* s = reinterpret_cast<const unsigned char*>(text_.data());
  size_t n = text_.size(), i = 0;
  while (i < n) {
    uint32_t c = s[i];
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) {
      out += static_cast<wchar_t>(0xFFFD);
      ++i;
      continue;
    }
    if (extra > 0) c &= (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (s[i + k] & 0x3F);
    }
    if (!ok) {
      out += static_cast<wchar_t>(0xFFFD);
      ++i;
      continue;
    }
    i += extra + 1;
    if (sizeof(wchar_t) == 2 && c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (c >> 10));
      out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<wchar_t>(c);
    }
  }
  return out;
}
