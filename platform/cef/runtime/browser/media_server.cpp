/*
 * Serves scheme resources over loopback HTTP. The first MediaServerBase call runs Start, which
 * makes the secret, opens the listener and leaves a detached thread accepting; every connection it
 * takes on gets a detached thread running Serve. Serve reads the head, checks the secret, turns
 * the path back into a URL, finds its factory and streams the handler's body through OpenResource
 * and ReadResource. The accept loop and the connection threads share the count of connections,
 * while descriptor and secret are copied into each thread.
 */
#include "platform/cef/runtime/browser/media_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/cef/runtime/browser/resource_driver.h"
#include "platform/cef/runtime/browser/scheme_registry.h"
#include "platform/cef/runtime/common/media_route.h"
#include "platform/cef/runtime/common/net.h"

namespace cefrt {
namespace {

// Connections served at once; more wait in the kernel's queue. A request's head may be this large
// and take this long to arrive (a client that sends nothing cannot hold a connection).
constexpr int kMaxConnections = 32;
constexpr size_t kMaxHead = 16 * 1024;
constexpr int kIdleSeconds = 15;
// The request fields a scheme's handler answers by.
constexpr const char* kPassedFields[] = {"Range", "If-Range", "If-None-Match", "If-Modified-Since", "Origin"};

// Raised by the accept thread and lowered by each connection's own thread, hence atomic.
std::atomic<int> connections{0};

// One send may take only part of the data, so the loop goes on from where it stopped. MSG_NOSIGNAL
// makes a peer that has gone an error here instead of a SIGPIPE that would end the process.
bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// `text` goes into the status line unchecked, so it must hold no line break. The result of the
// send is ignored, since the callers close the connection next either way.
void Answer(int fd, int status, const char* text) {
  const std::string head =
      "HTTP/1.1 " + std::to_string(status) + " " + text + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  SendAll(fd, head.data(), head.size());
}

// Whether `a` and `b` are the same, in a time that does not depend on where they differ.
bool SameSecret(std::string_view a, std::string_view b) {
  // Serve passes equal lengths: it cuts the target to the prefix's size first.
  if (a.size() != b.size()) return false;
  unsigned char differ = 0;
  // Gathers every differing bit without leaving early, which keeps the time independent of the
  // contents.
  for (size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
  return differ == 0;
}

// A header field value free of anything that could end the line.
bool FieldValue(const std::string& value) { return value.find_first_of("\r\n") == std::string::npos; }

// Every return ends the connection, but the caller closes `fd`, not this function.
void Serve(int fd, const std::string& secret) {
  timeval idle{kIdleSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &idle, sizeof idle);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &idle, sizeof idle);
  std::string head;
  char piece[4096];
  // The empty line may be split between two pieces, so the whole head is searched each time.
  while (head.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = recv(fd, piece, sizeof piece, 0);
    if (n < 0 && errno == EINTR) continue;
    // Checked before appending, so the head never outgrows its limit: with 14000 bytes held, a
    // piece of 4096 would make 18096, over 16384, and the connection ends unanswered.
    if (n <= 0 || head.size() + static_cast<size_t>(n) > kMaxHead) return;
    head.append(piece, static_cast<size_t>(n));
  }
  // "GET /SECRET/app/ui/intro.webm HTTP/1.1", then the fields.
  const size_t lineEnd = head.find("\r\n");
  const std::string line = head.substr(0, lineEnd);
  // In "GET /x HTTP/1.1" the spaces are at 3 and 6, so the target is the 6 - 3 - 1 = 2 characters
  // from 4. With a single space both positions are equal and the line is refused.
  const size_t space1 = line.find(' '), space2 = line.rfind(' ');
  if (space1 == std::string::npos || space2 <= space1) return Answer(fd, 400, "Bad Request");
  const std::string method = line.substr(0, space1), target = line.substr(space1 + 1, space2 - space1 - 1);
  if (method != "GET" && method != "HEAD") return Answer(fd, 405, "Method Not Allowed");
  const std::string prefix = "/" + secret + "/";
  if (target.size() <= prefix.size() || !SameSecret(target.substr(0, prefix.size()), prefix))
    return Answer(fd, 404, "Not Found");
  const std::string url = UrlOfMediaRoute(target.substr(prefix.size()));
  const size_t colon = url.find("://");
  if (colon == std::string::npos) return Answer(fd, 404, "Not Found");
  const std::string scheme = SchemeKey(url.substr(0, colon));
  const size_t hostEnd = url.find_first_of("/?#", colon + 3);
  const std::string host =
      SchemeKey(url.substr(colon + 3, hostEnd == std::string::npos ? hostEnd : hostEnd - colon - 3));
  CefRefPtr<CefSchemeHandlerFactory> factory = FindSchemeHandlerFactory(scheme, host);
  if (!factory) return Answer(fd, 404, "Not Found");

  CefRefPtr<CefRequest> request = new Request();
  request->SetURL(url);
  request->SetMethod(method);
  // The fields up to the empty line; anything after it is no part of a GET.
  const size_t fieldsEnd = head.find("\r\n\r\n");
  // The last field's line break is where `fieldsEnd` points, so the search for `end` cannot fail.
  // A head without fields has `lineEnd` equal to `fieldsEnd` and skips the loop.
  for (size_t at = lineEnd + 2; at < fieldsEnd;) {
    const size_t end = head.find("\r\n", at);
    const std::string field = head.substr(at, end - at);
    at = end + 2;
    const size_t colonAt = field.find(':');
    if (field.empty() || colonAt == std::string::npos) continue;
    const std::string name = field.substr(0, colonAt);
    std::string value = field.substr(colonAt + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    // Stored under the listed spelling, whatever the client's; a repeated field keeps its last
    // value.
    for (const char* passed : kPassedFields)
      if (SchemeKey(name) == SchemeKey(passed)) request->SetHeaderByName(passed, value, true);
  }
  // No browser or frame stands behind such a request, so factories must cope with null for both.
  CefRefPtr<CefResourceHandler> handler = factory->Create(nullptr, nullptr, scheme, request);
  CefRefPtr<CefResponse> response = new Response();
  int64_t length = -1;
  // OpenResource has already cancelled the handler when it returns false.
  if (!handler || !OpenResource(handler, request, response, length)) return Answer(fd, 502, "Bad Gateway");

  const int status = response->GetStatus() > 0 ? response->GetStatus() : 200;
  const std::string text = response->GetStatusText().ToString();
  std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + (text.empty() || !FieldValue(text) ? "OK" : text) +
                       "\r\nConnection: close\r\n";
  CefHeaderMap fields;
  response->GetHeaderMap(fields);
  bool hasLength = false;
  for (const auto& [name, value] : fields) {
    const std::string n = name.ToString(), v = value.ToString();
    // A line break would let a value start a field of its own, so such a field is left out.
    // "Connection" is dropped because the answer already carries it.
    if (!FieldValue(n) || !FieldValue(v) || n.find(':') != std::string::npos || SchemeKey(n) == "connection") continue;
    hasLength |= SchemeKey(n) == "content-length";
    answer += n + ": " + v + "\r\n";
  }
  const std::string mime = response->GetMimeType().ToString();
  if (!mime.empty() && FieldValue(mime) && !response->GetHeaderByName("Content-Type").length())
    answer += "Content-Type: " + mime + "\r\n";
  // Added only when the handler gave none, so the field is not sent twice. With no length known,
  // the closing connection marks the body's end.
  if (!hasLength && length >= 0) answer += "Content-Length: " + std::to_string(length) + "\r\n";
  answer += "\r\n";
  if (!SendAll(fd, answer.data(), answer.size()) || method == "HEAD") {
    handler->Cancel();
    return;
  }
  std::vector<char> body(256 * 1024);
  for (;;) {
    const int n = ReadResource(handler, body.data(), static_cast<int>(body.size()));
    if (n <= 0) return;  // the end; after a failure the body falls short of its length, which the client sees
    if (!SendAll(fd, body.data(), static_cast<size_t>(n))) {
      handler->Cancel();  // the player went on to another range
      return;
    }
  }
}

std::string Start() {
  unsigned char random[16];
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return {};
  std::string secret;
  for (unsigned char b : random) {
    // Two digits and the terminator; 16 bytes give 32 characters that need no escaping in a path.
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", b);
    secret += hex;
  }
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return {};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The port was left 0, so the kernel picks a free one and getsockname writes it into `address`.
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 64) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(listener);
    return {};
  }
  std::thread([listener, secret] {
    for (;;) {
      const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        // These concern one connection or a passing shortage; another error ends the accept
        // thread.
        if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE) continue;
        return;
      }
      // fetch_add returns the count before it: the 32nd connection sees 31 and is served, the 33rd
      // sees 32, gives its place back and gets a 503.
      if (connections.fetch_add(1) >= kMaxConnections) {
        connections.fetch_sub(1);
        Answer(fd, 503, "Service Unavailable");
        close(fd);
        continue;
      }
      std::thread([fd, secret] {
        Serve(fd, secret);
        // Closed before the count drops, so a freed place means a freed descriptor.
        close(fd);
        connections.fetch_sub(1);
      }).detach();
    }
  }).detach();
  return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/" + secret + "/";
}

}  // namespace

std::string MediaServerBase() {
  static std::once_flag once;
  static std::string base;
  // Concurrent first callers wait here until Start is done. A failure is kept too: later calls
  // return the empty base without another try.
  std::call_once(once, [] { base = Start(); });
  return base;
}

}  // namespace cefrt
