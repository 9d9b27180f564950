/*
 * Converts process messages to bytes and back. A Writer walks the message depth first, and the
 * same walk serves three sinks: nothing (counting only), a memory buffer or a file. Callers count
 * first, allocate or announce that size, then write, so the message must stay unchanged between
 * the two passes. A Reader follows the same layout over received bytes, and the first refusal at
 * any depth makes FromWire drop the whole message.
 */
#include "platform/cef/runtime/common/wire.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/cef/runtime/common/values.h"

namespace cefrt {
namespace {

// The last byte is the number 1, not the digit. FromWire compares all five bytes, so changing any
// of them makes forms written earlier unreadable.
constexpr char kMagic[5] = {'M', 'V', 'P', 'M', 1};

// Writes the wire form into a buffer of the size a counting pass (no buffer, no file) found, or
// appends it to a file: small pieces gathered, a large binary written straight from where it lies.
class Writer {
 public:
  explicit Writer(char* buffer) : buffer_(buffer) {}
  explicit Writer(int fd) : fd_(fd) {}
  // size_ grows whatever the sink, which is what makes a counting pass possible. The n > 0 tests
  // keep memcpy away from the null pointer that an empty binary returns.
  void Put(const void* data, size_t n) {
    if (buffer_ && n > 0) std::memcpy(buffer_ + size_, data, n);
    if (fd_ >= 0 && n > 0) ToFile(static_cast<const char*>(data), n);
    size_ += n;
  }
  // Whether everything reached the file.
  bool Flush() {
    // ok_ never recovers: after one failed write nothing more reaches the file, though size_ goes
    // on counting. staged_ is reset even then, so that ToFile has room again.
    if (fd_ >= 0 && staged_ > 0) {
      ok_ = ok_ && AppendToFile(fd_, stage_.get(), staged_);
      staged_ = 0;
    }
    return ok_;
  }
  void Byte(char c) { Put(&c, 1); }
  // Lowest byte first on any machine: 0x0102 becomes 02 01 00 00.
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) Byte(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  void U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) Byte(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  bool Bytes(const void* data, size_t size) {
    if (size > UINT32_MAX) return false;
    U32(static_cast<uint32_t>(size));
    Put(data, size);
    return true;
  }
  bool Message(CefProcessMessage* message) {
    Put(kMagic, sizeof kMagic);
    CefString name = message->GetName();
    return Bytes(name.c_str(), name.length()) && List(message->GetArgumentList().get(), 0);
  }
  size_t Size() const { return size_; }
  bool List(CefListValue* list, int depth) {
    // The argument list is depth 0, so kMaxWireDepth + 1 levels of lists pass. Reader::List
    // applies the same bound, so whatever is written here can be nested that deep when read.
    if (depth > kMaxWireDepth || list->GetSize() > UINT32_MAX) return false;
    U32(static_cast<uint32_t>(list->GetSize()));
    for (size_t i = 0; i < list->GetSize(); ++i) {
      CefValueType type = list->GetType(i);
      // The enum's numeric value goes on the wire, so renumbering CefValueType would change the
      // format.
      Byte(static_cast<char>(type));
      switch (type) {
        case VTYPE_NULL: break;
        case VTYPE_BOOL: Byte(list->GetBool(i) ? 1 : 0); break;
        case VTYPE_INT: U32(static_cast<uint32_t>(list->GetInt(i))); break;
        case VTYPE_DOUBLE: {
          double d = list->GetDouble(i);
          uint64_t bits;
          std::memcpy(&bits, &d, sizeof bits);
          U64(bits);
          break;
        }
        case VTYPE_STRING: {
          // The runtime's own lists are read in place: a text may be as large as a whole scene.
          const auto* own = dynamic_cast<const ListValue*>(list);
          if (const std::string* text = own ? own->StringAt(i) : nullptr) {
            if (!Bytes(text->data(), text->size())) return false;
          } else {
            CefString s = list->GetString(i);
            if (!Bytes(s.c_str(), s.length())) return false;
          }
          break;
        }
        case VTYPE_BINARY: {
          CefRefPtr<CefBinaryValue> b = list->GetBinary(i);
          if (!Bytes(b->GetRawData(), b->GetSize())) return false;
          break;
        }
        case VTYPE_LIST:
          if (!List(list->GetList(i).get(), depth + 1)) return false;
          break;
        default: return false;
      }
    }
    return true;
  }

 private:
  static constexpr size_t kStage = 64 * 1024;
  void ToFile(const char* data, size_t n) {
    // Staged bytes must go out before a large piece, or the file would be out of order. With 100
    // bytes staged, a piece of 65536 flushes first and is then written directly; with 65000
    // staged, a piece of 536 just fits and stays staged.
    if (staged_ + n > kStage) Flush();
    if (n >= kStage) {
      ok_ = ok_ && AppendToFile(fd_, data, n);
      return;
    }
    if (!stage_) stage_ = std::make_unique<char[]>(kStage);
    std::memcpy(stage_.get() + staged_, data, n);
    staged_ += n;
  }

  char* buffer_ = nullptr;
  int fd_ = -1;
  std::unique_ptr<char[]> stage_;
  size_t staged_ = 0;
  bool ok_ = true;
  size_t size_ = 0;
};

// Every read checks the bytes that remain, so no length field can lead past the end.
class Reader {
 public:
  Reader(const void* data, size_t size, std::shared_ptr<const void> region)
      : p_(static_cast<const unsigned char*>(data)), end_(p_ + size), region_(std::move(region)) {}
  bool AtEnd() const { return p_ == end_; }
  size_t Left() const { return static_cast<size_t>(end_ - p_); }
  // Compares n with what is left instead of advancing p_ first, so a huge n cannot overflow the
  // pointer. On success `at` points into the input, not at a copy.
  bool Take(size_t n, const unsigned char*& at) {
    if (Left() < n) return false;
    at = p_;
    p_ += n;
    return true;
  }
  bool U8(uint8_t& v) {
    const unsigned char* at;
    if (!Take(1, at)) return false;
    v = *at;
    return true;
  }
  bool U32(uint32_t& v) {
    const unsigned char* at;
    if (!Take(4, at)) return false;
    v = 0;
    // Starts from the highest byte, undoing Writer::U32: 02 01 00 00 gives 0x0102.
    for (int i = 3; i >= 0; --i) v = (v << 8) | at[i];
    return true;
  }
  bool U64(uint64_t& v) {
    const unsigned char* at;
    if (!Take(8, at)) return false;
    v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | at[i];
    return true;
  }
  bool Bytes(const unsigned char*& at, uint32_t& size) { return U32(size) && Take(size, at); }

  // Fills the list as it goes, so after a false return it may be partly filled and must be
  // discarded.
  bool List(CefListValue* list, int depth) {
    uint32_t count;
    // Each entry takes at least its kind byte: a count beyond the bytes left is a lie, refused
    // before it can make us allocate.
    if (depth > kMaxWireDepth || !U32(count) || count > Left()) return false;
    list->SetSize(count);
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t type;
      if (!U8(type)) return false;
      switch (type) {
        case VTYPE_NULL: list->SetNull(i); break;
        case VTYPE_BOOL: {
          uint8_t b;
          // Only the two values the Writer produces are accepted.
          if (!U8(b) || b > 1) return false;
          list->SetBool(i, b == 1);
          break;
        }
        case VTYPE_INT: {
          uint32_t v;
          if (!U32(v)) return false;
          list->SetInt(i, static_cast<int32_t>(v));
          break;
        }
        case VTYPE_DOUBLE: {
          uint64_t bits;
          if (!U64(bits)) return false;
          double d;
          std::memcpy(&d, &bits, sizeof d);
          list->SetDouble(i, d);
          break;
        }
        case VTYPE_STRING: {
          const unsigned char* at;
          uint32_t n;
          if (!Bytes(at, n)) return false;
          list->SetString(i, std::string(reinterpret_cast<const char*>(at), n));
          break;
        }
        case VTYPE_BINARY: {
          const unsigned char* at;
          uint32_t n;
          if (!Bytes(at, n)) return false;
          // A large binary in a region that outlives the message stays where it lies.
          list->SetBinary(i, region_ && n >= kShareAbove ? new BinaryValue(region_, at, n) : new BinaryValue(at, n));
          break;
        }
        case VTYPE_LIST: {
          CefRefPtr<CefListValue> inner = new ListValue();
          if (!List(inner.get(), depth + 1)) return false;
          list->SetList(i, inner);
          break;
        }
        // An unknown kind has no known length, so the entries after it could not be found.
        default: return false;
      }
    }
    return true;
  }

 private:
  // From 65536 bytes up a binary is shared, if there is a region; one of 65535 is copied. Each
  // shared binary holds the entire region alive, even after the message is gone.
  static constexpr size_t kShareAbove = 64 * 1024;
  const unsigned char* p_;
  const unsigned char* end_;
  std::shared_ptr<const void> region_;
};

}  // namespace

// A write may take only part of the data, so the loop goes on from where it stopped. An
// interrupted call is retried; a result of 0 counts as failure, which rules out an endless loop.
// Earlier parts stay in the file after a failure.
bool AppendToFile(int fd, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t done = ::write(fd, at, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    at += done;
    size -= static_cast<size_t>(done);
  }
  return true;
}

// Zero cannot be mistaken for a real size: the smallest form has 13 bytes, 5 of magic, 4 for the
// name's length and 4 for the entry count.
size_t WireSize(CefProcessMessage* message) {
  Writer counter(nullptr);
  return message && counter.Message(message) ? counter.Size() : 0;
}

bool WriteWire(CefProcessMessage* message, char* buffer, size_t size) {
  Writer writer(buffer);
  return message && buffer && writer.Message(message) && writer.Size() == size;
}

bool WriteWire(CefProcessMessage* message, int fd, size_t size) {
  Writer writer(fd);
  // Flush has to succeed before the result counts: a small message sits wholly in the stage until
  // then. A false return can leave part of the form in the file.
  return message && fd >= 0 && writer.Message(message) && writer.Flush() && writer.Size() == size;
}

std::string ToWire(CefProcessMessage* message) {
  std::string out(WireSize(message), '\0');
  if (out.empty() || !WriteWire(message, out.data(), out.size())) return {};
  return out;
}

// Without a region every binary is copied, so the caller may free `data` afterwards.
CefRefPtr<CefProcessMessage> FromWire(const void* data, size_t size) { return FromWire(data, size, nullptr); }

CefRefPtr<CefProcessMessage> FromWire(const void* data, size_t size, std::shared_ptr<const void> region) {
  if (!data) return nullptr;
  Reader r(data, size, std::move(region));
  const unsigned char* magic;
  if (!r.Take(sizeof kMagic, magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0) return nullptr;
  const unsigned char* name;
  uint32_t nameSize;
  if (!r.Bytes(name, nameSize)) return nullptr;
  CefRefPtr<CefProcessMessage> message = NewMessage(std::string(reinterpret_cast<const char*>(name), nameSize));
  // Bytes left over after the list are refused too, so `size` must be the exact length of the
  // form.
  if (!r.List(message->GetArgumentList().get(), 0) || !r.AtEnd()) return nullptr;
  return message;
}

}  // namespace cefrt
