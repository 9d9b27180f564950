#include "platform/cef/runtime/common/user_message.h"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/stat.h>
#include <sys/mman.h>
#include <unistd.h>
#include <webkit/webkit.h>

#include <cstring>
#include <memory>

#include "platform/cef/runtime/common/js_text.h"
#include "platform/cef/runtime/common/wire.h"

namespace cefrt {
namespace {

// The parameters of a process message: its payload, boxed with the sender's frame when there is one.
GVariant* Parameters(GVariant* payload, const MessageSender* sender) {
  if (!sender) return payload;
  return g_variant_new("(v(sssb))", payload, RepairUtf8(sender->frameId).c_str(), RepairUtf8(sender->url).c_str(),
                       RepairUtf8(sender->origin).c_str(), sender->isMain);
}

// A user message whose payload, `size` bytes that `write` appends to the memfd it is given, lies
// in a memfd sealed against any change: the receiver maps exactly the size named. Null when the
// memfd cannot be made or written. Written, not mapped: the kernel fills the file's pages without
// a page fault for each.
template <class Write>
WebKitUserMessage* InMemfd(size_t size, Write write, const MessageSender* sender = nullptr) {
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
      kProcessMessageName, Parameters(g_variant_new_uint64(static_cast<guint64>(size)), sender), fds);
  g_object_unref(fds);
  return message;
}

WebKitUserMessage* InVariant(const char* data, size_t size, const MessageSender* sender = nullptr) {
  return webkit_user_message_new(kProcessMessageName,
                                 Parameters(g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, data, size, 1), sender));
}

}  // namespace

WebKitUserMessage* PackProcessMessage(const std::string& wire, const MessageSender* sender) {
  if (wire.size() <= kMemfdThreshold) return InVariant(wire.data(), wire.size(), sender);
  return InMemfd(
      wire.size(), [&wire](int fd) { return AppendToFile(fd, wire.data(), wire.size()); }, sender);
}

WebKitUserMessage* PackProcessMessage(CefProcessMessage* message) {
  const size_t size = WireSize(message);
  if (size == 0) return nullptr;
  if (size <= kMemfdThreshold) {
    std::string wire(size, '\0');
    return WriteWire(message, wire.data(), size) ? InVariant(wire.data(), size) : nullptr;
  }
  // Written where the receiver will read it: no second copy of a large binary on the way.
  return InMemfd(size, [message, size](int fd) { return WriteWire(message, fd, size); });
}

CefRefPtr<CefProcessMessage> UnpackProcessMessage(WebKitUserMessage* message, MessageSender* sender) {
  if (!message || std::strcmp(webkit_user_message_get_name(message), kProcessMessageName) != 0) return nullptr;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters) return nullptr;
  std::unique_ptr<GVariant, void (*)(GVariant*)> payload(nullptr, g_variant_unref);
  if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(v(sssb))"))) {
    const char *id = nullptr, *url = nullptr, *origin = nullptr;
    gboolean isMain = FALSE;
    GVariant* inner = nullptr;
    g_variant_get(parameters, "(v(&s&s&sb))", &inner, &id, &url, &origin, &isMain);
    payload.reset(inner);
    if (sender) *sender = MessageSender{id, url, origin, isMain != FALSE};
    parameters = payload.get();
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
  // Strings in a GVariant are well-formed UTF-8.
  return webkit_user_message_new(
      kConsoleMessageName, g_variant_new("(issi)", level, RepairUtf8(text).c_str(), RepairUtf8(source).c_str(), line));
}

bool UnpackConsoleMessage(WebKitUserMessage* message, int& level, std::string& text, std::string& source, int& line) {
  if (!message || std::strcmp(webkit_user_message_get_name(message), kConsoleMessageName) != 0) return false;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(issi)"))) return false;
  const char* t = nullptr;
  const char* s = nullptr;
  gint32 l = 0, n = 0;
  g_variant_get(parameters, "(i&s&si)", &l, &t, &s, &n);
  level = l;
  text = t;
  source = s;
  line = n;
  return true;
}

}  // namespace cefrt
