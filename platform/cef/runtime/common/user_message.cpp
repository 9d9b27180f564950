#include "platform/cef/runtime/common/user_message.h"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/stat.h>
#include <sys/mman.h>
#include <unistd.h>
#include <webkit/webkit.h>

#include <cstring>

#include "platform/cef/runtime/common/js_text.h"

namespace cefrt {
namespace {

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

WebKitUserMessage* PackProcessMessage(const std::string& wire) {
  if (wire.size() <= kMemfdThreshold) {
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, wire.data(), wire.size(), 1);
    return webkit_user_message_new(kProcessMessageName, bytes);
  }
  // Sealed against growing and shrinking: the receiver maps exactly the size named here.
  int fd = memfd_create("process-message", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return nullptr;
  if (!WriteAll(fd, wire.data(), wire.size()) ||
      fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    close(fd);
    return nullptr;
  }
  GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);  // takes the descriptor
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(
      kProcessMessageName, g_variant_new_uint64(static_cast<guint64>(wire.size())), fds);
  g_object_unref(fds);
  return message;
}

bool UnpackProcessMessage(WebKitUserMessage* message, std::string& wire) {
  if (!message || std::strcmp(webkit_user_message_get_name(message), kProcessMessageName) != 0) return false;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters) return false;
  if (g_variant_is_of_type(parameters, G_VARIANT_TYPE_BYTESTRING)) {
    gsize size = 0;
    const void* data = g_variant_get_fixed_array(parameters, &size, 1);
    wire.assign(static_cast<const char*>(data), size);
    return true;
  }
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE_UINT64) || !fds || g_unix_fd_list_get_length(fds) != 1)
    return false;
  const guint64 size = g_variant_get_uint64(parameters);
  int fd = g_unix_fd_list_get(fds, 0, nullptr);
  if (fd < 0) return false;
  // The sender sealed the size; a file shorter than it claims is refused, not read past its end.
  struct stat st{};
  bool ok = fstat(fd, &st) == 0 && static_cast<guint64>(st.st_size) == size && size < (guint64{1} << 40);
  void* data = ok && size > 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
  close(fd);
  if (data == MAP_FAILED) return false;
  if (!ok) return false;
  wire.assign(static_cast<const char*>(data), size);
  if (data) munmap(data, size);
  return true;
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
  return webkit_user_message_new(kConsoleMessageName, g_variant_new("(issi)", level, RepairUtf8(text).c_str(),
                                                                    RepairUtf8(source).c_str(), line));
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
