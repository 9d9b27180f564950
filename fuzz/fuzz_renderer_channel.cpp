// What a render process or a browser reads from the other side: frames off a real socket, their
// fields, the process messages inside them, and the pages whose scripts the renderer finds.
// Malformed input must be refused cleanly; whatever is accepted must re-encode to the same bytes.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cef/runtime/common/channel.h"
#include "platform/cef/runtime/common/wire.h"
#include "platform/cef/runtime/renderer/page.h"

namespace {

void CheckMessage(const std::string& payload) {
  CefRefPtr<CefProcessMessage> message = cefrt::FromWire(payload.data(), payload.size());
  if (message && cefrt::ToWire(message.get()) != payload) std::abort();
}

void ReadFields(cefrt::FrameKind kind, const std::string& payload) {
  cefrt::FieldReader in(payload);
  uint32_t u;
  int32_t i;
  std::string a, b, c;
  switch (kind) {
    case cefrt::FrameKind::kNavigate: in.Str(a); break;
    case cefrt::FrameKind::kResourceRequest: in.U32(u), in.Str(a); break;
    case cefrt::FrameKind::kResourceResponse: in.U32(u), in.I32(i), in.Str(a), in.Str(b), in.Str(c); break;
    case cefrt::FrameKind::kProcessMessage: return CheckMessage(payload);
    case cefrt::FrameKind::kExecuteJavaScript: in.Str(a), in.Str(b), in.I32(i); break;
    case cefrt::FrameKind::kLoadEnd: in.I32(i); break;
    case cefrt::FrameKind::kConsoleMessage: in.I32(i), in.Str(a), in.Str(b), in.I32(i); break;
  }
  if (in.Done()) {
    // A well-formed resource response holds a page: the renderer looks for its scripts.
    if (kind == cefrt::FrameKind::kResourceResponse) {
      for (const cefrt::PageScript& script : cefrt::ExtractScripts(c)) (void)script;
      cefrt::ResolveUrl("app://ui/dir/page.html", a);
      cefrt::IsRunnableScriptMime(b);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 100000) return 0;  // stays within the socket's buffer: one write, no second thread
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) std::abort();
  int buffer = 1 << 20;
  ::setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  if (size > 0 && ::write(sv[0], data, size) != static_cast<ssize_t>(size)) std::abort();
  ::shutdown(sv[0], SHUT_WR);
  cefrt::FrameKind kind;
  std::string payload;
  while (cefrt::ReadFrame(sv[1], kind, payload) == cefrt::ReadResult::kFrame) ReadFields(kind, payload);
  ::close(sv[0]);
  ::close(sv[1]);
  // The same bytes as a page and as a process message on their own.
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const cefrt::PageScript& script : cefrt::ExtractScripts(text)) (void)script;
  CheckMessage(text);
  return 0;
}
