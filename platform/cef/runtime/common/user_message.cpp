#include "platform/cef/runtime/common/user_message.h"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/stat.h>
#include <sys/mman.h>
#include <unistd.h>
#include <webkit/webkit.h>

#include <cstring>

#include "platform/cef/runtime/common/js_text.h"
#include "platform/cef/runtime/common/wire.h"

namespace cefrt {
namespace {

// The user message's name: a process message's, with the id of the frame that sent it if any.
std::string NameFor(const std::string& frameId) {
  return frameId.empty() ? kProcessMessageName : std::string(kProcessMessageName) + ":" + RepairUtf8(frameId);
}

// A user message whose payload, `size` bytes that `write` appends to the memfd it is given, lies
// in a memfd sealed against any change: the receiver maps exactly the size named. Null when the
// memfd cannot be made or written. Written, not mapped: the kernel fills the file's pages without
// a page fault for each.
template <class Write>
WebKitUserMessage* InMemfd(size_t size, Write write, const std::string& frameId = "") {
  int fd = memfd_create("process-message", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return nullptr;
  struct stat st {};
  const bool ok = write(fd) && fstat(fd, &st) == 0 && static_cast<size_t>(st.st_size) == size;
  if (!ok || fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    close(fd);
    return nullptr;
  }
  GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);  // takes the descriptor
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(
      NameFor(frameId).c_str(), g_variant_new_uint64(static_cast<guint64>(size)), fds);
  g_object_unref(fds);
  return message;
}

WebKitUserMessage* InVariant(const char* data, size_t size, const std::string& frameId = "") {
  return webkit_user_message_new(NameFor(frameId).c_str(),
                                 g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, data, size, 1));
}

}  // namespace

WebKitUserMessage* PackProcessMessage(const std::string& wire, const std::string& frameId) {
  if (wire.size() <= kMemfdThreshold) return InVariant(wire.data(), wire.size(), frameId);
  return InMemfd(
      wire.size(), [&wire](int fd) { return AppendToFile(fd, wire.data(), wire.size()); }, frameId);
}

WebKitUserMessage* PackProcessMessage(CefProcessMessage* message, const std::string& frameId) {
  const size_t size = WireSize(message);
  if (size == 0) return nullptr;
  if (size <= kMemfdThreshold) {
    std::string wire(size, '\0');
    return WriteWire(message, wire.data(), size) ? InVariant(wire.data(), size, frameId) : nullptr;
  }
  // Written where the receiver will read it: no second copy of a large entry on the way.
  return InMemfd(
      size, [message, size](int fd) { return WriteWire(message, fd, size); }, frameId);
}

bool IsProcessMessage(WebKitUserMessage* message) {
  const char* name = message ? webkit_user_message_get_name(message) : nullptr;
  const size_t length = std::strlen(kProcessMessageName);
  return name && std::strncmp(name, kProcessMessageName, length) == 0 && (name[length] == '\0' || name[length] == ':');
}

CefRefPtr<CefProcessMessage> UnpackProcessMessage(WebKitUserMessage* message, std::string* frameId) {
  if (!IsProcessMessage(message)) return nullptr;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters) return nullptr;
  if (frameId) {
    const char* name = webkit_user_message_get_name(message) + std::strlen(kProcessMessageName);
    *frameId = *name == ':' ? name + 1 : "";
  }
  if (g_variant_is_of_type(parameters, G_VARIANT_TYPE_BYTESTRING)) {
    gsize size = 0;
    const void* data = g_variant_get_fixed_array(parameters, &size, 1);
    return FromWire(data, size);
  }
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE_UINT64) || !fds || g_unix_fd_list_get_length(fds) != 1)
    return nullptr;
  const guint64 size = g_variant_get_uint64(parameters);
  int fd = g_unix_fd_list_get(fds, 0, nullptr);
  if (fd < 0) return nullptr;
  // Decoded where it lies, so the sender must have sealed it: a file that could still shrink (the
  // mapping would fault) or change under the reader is refused, as is one of another size.
  struct stat st {};
  const int seals = fcntl(fd, F_GET_SEALS);
  const int needed = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
  const bool ok = seals >= 0 && (seals & needed) == needed && fstat(fd, &st) == 0 &&
                  static_cast<guint64>(st.st_size) == size && size > 0 && size < (guint64{1} << 40);
  void* data = ok ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
  close(fd);
  if (data == MAP_FAILED) return nullptr;
  // The mapping lives as long as a binary of the message refers to it.
  std::shared_ptr<const void> region(data, [size](const void* at) { munmap(const_cast<void*>(at), size); });
  return FromWire(data, size, region);
}

WebKitUserMessage* PackFrameInfo(const FrameInfo& frame) {
  return webkit_user_message_new(
      kFrameMessageName, g_variant_new("(sssb)", RepairUtf8(frame.frameId).c_str(), RepairUtf8(frame.url).c_str(),
                                       RepairUtf8(frame.origin).c_str(), frame.isMain));
}

bool UnpackFrameInfo(WebKitUserMessage* message, FrameInfo& frame) {
  if (!message || std::strcmp(webkit_user_message_get_name(message), kFrameMessageName) != 0) return false;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sssb)"))) return false;
  const char *id = nullptr, *url = nullptr, *origin = nullptr;
  gboolean isMain = FALSE;
  g_variant_get(parameters, "(&s&s&sb)", &id, &url, &origin, &isMain);
  frame = FrameInfo{id, url, origin, isMain != FALSE};
  return true;
}

WebKitUserMessage* PackDialogNote(const std::string& frameId, const std::string& kind) {
  return webkit_user_message_new(kDialogNoteName,
                                 g_variant_new("(ss)", RepairUtf8(frameId).c_str(), RepairUtf8(kind).c_str()));
}

bool UnpackDialogNote(WebKitUserMessage* message, std::string& frameId, std::string& kind) {
  if (!message || std::strcmp(webkit_user_message_get_name(message), kDialogNoteName) != 0) return false;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ss)"))) return false;
  const char *id = nullptr, *what = nullptr;
  g_variant_get(parameters, "(&s&s)", &id, &what);
  frameId = id;
  kind = what;
  return true;
}

WebKitUserMessage* PackTaken(std::uint32_t count) {
  return webkit_user_message_new(kTakenMessageName, g_variant_new_uint32(count));
}

std::uint32_t UnpackTaken(WebKitUserMessage* message) {
  if (!message || std::strcmp(webkit_user_message_get_name(message), kTakenMessageName) != 0) return 0;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  return parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(parameters) : 0;
}

WebKitUserMessage* PackLifeline(int fd) {
  GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);  // takes the descriptor
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(kLifelineMessageName, nullptr, fds);
  g_object_unref(fds);
  return message;
}

int UnpackLifeline(WebKitUserMessage* message) {
  if (!message || std::strcmp(webkit_user_message_get_name(message), kLifelineMessageName) != 0) return -1;
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  return fds && g_unix_fd_list_get_length(fds) == 1 ? g_unix_fd_list_get(fds, 0, nullptr) : -1;
}

WebKitUserMessage* PackConsoleMessage(int level, const std::string& text, const std::string& source, int line) {
  // The text travels as bytes, NUL characters and all; strings in a GVariant are well-formed UTF-8
  // and end at their first NUL.
  const std::string whole = RepairUtf8(text);
  return webkit_user_message_new(
      kConsoleMessageName,
      g_variant_new("(i@aysi)", level, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, whole.data(), whole.size(), 1),
                    RepairUtf8(source).c_str(), line));
}

bool UnpackConsoleMessage(WebKitUserMessage* message, int& level, std::string& text, std::string& source, int& line) {
  if (!message || std::strcmp(webkit_user_message_get_name(message), kConsoleMessageName) != 0) return false;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(iaysi)"))) return false;
  GVariant* bytes = nullptr;
  const char* s = nullptr;
  gint32 l = 0, n = 0;
  g_variant_get(parameters, "(i@ay&si)", &l, &bytes, &s, &n);
  gsize size = 0;
  const void* data = g_variant_get_fixed_array(bytes, &size, 1);
  level = l;
  text = size ? std::string(static_cast<const char*>(data), size) : std::string();
  source = s;
  line = n;
  g_variant_unref(bytes);
  return true;
}

}  // namespace cefrt
