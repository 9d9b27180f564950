#pragma once
// Holding GLib objects (the engine's values and contexts, views, requests) from C++.

#include <glib-object.h>

#include <utility>

namespace cefrt {

// One strong reference to a GObject (JSCValue, JSCContext, ...).
template <class T>
class GRef {
 public:
  GRef() = default;
  static GRef Adopt(T* p) {
    GRef r;
    r.p_ = p;
    return r;
  }
  explicit GRef(T* p) : p_(p) {
    if (p_) g_object_ref(p_);
  }
  GRef(const GRef& other) : GRef(other.p_) {}
  GRef(GRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  GRef& operator=(GRef other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~GRef() { reset(); }
  void reset() {
    if (T* p = std::exchange(p_, nullptr)) g_object_unref(p);
  }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

}  // namespace cefrt
