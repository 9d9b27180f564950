#include "platform/cef/runtime/browser/media_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <glib.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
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

// Requests answered at once; connections whose request head has not come whole yet, at most; and
// the time a head may take to come (from the connection) and the size it may have. An answer's
// piece may wait this long for the client to take it.
constexpr int kMaxConnections = 32;
constexpr size_t kMaxPending = 256;
constexpr gint64 kHeadMicroseconds = 1000000;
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

// The value of the request head's field `name` (the first one), without blanks around it.
std::string FieldOf(const std::string& head, const std::string& name) {
  for (size_t at = head.find("\r\n"); at != std::string::npos && at + 2 < head.size();) {
    const size_t end = head.find("\r\n", at + 2);
    const std::string field = head.substr(at + 2, end - at - 2);
    at = end;
    const size_t colon = field.find(':');
    if (colon == std::string::npos || SchemeKey(field.substr(0, colon)) != SchemeKey(name)) continue;
    std::string value = field.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    value.erase(value.find_last_not_of(" \t") + 1);
    return value;
  }
  return {};
}

// A header field value free of anything that could end the line.
bool FieldValue(const std::string& value) { return value.find_first_of("\r\n") == std::string::npos; }

// A request whose head has come whole: answered on a thread of its own.
void Serve(int fd, const std::string& head, const std::string& secret, const std::string& routeHost) {
  timeval idle{kIdleSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &idle, sizeof idle);
  // "GET /SECRET/app/ui/intro.webm HTTP/1.1", then the fields.
  const size_t lineEnd = head.find("\r\n");
  const std::string line = head.substr(0, lineEnd);
  const size_t space1 = line.find(' '), space2 = line.rfind(' ');
  if (space1 == std::string::npos || space2 <= space1) return Answer(fd, 400, "Bad Request");
  const std::string method = line.substr(0, space1), target = line.substr(space1 + 1, space2 - space1 - 1);
  if (method != "GET" && method != "HEAD") return Answer(fd, 405, "Method Not Allowed");
  const std::string url = target.size() > 1 && target[0] == '/'
                              ? UrlOfMediaRoute(target.substr(1), secret, g_get_real_time() / 1000000)
                              : std::string();
  if (url.empty()) return Answer(fd, 404, "Not Found");
  // Only the route's own name: a page of any other name that resolves here (a rebinding name, say)
  // is no page of the application's.
  if (FieldOf(head, "Host") != routeHost) return Answer(fd, 421, "Misdirected Request");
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
  for (size_t at = lineEnd + 2; at < fieldsEnd;) {
    const size_t end = head.find("\r\n", at);
    const std::string field = head.substr(at, end - at);
    at = end + 2;
    const size_t colonAt = field.find(':');
    if (field.empty() || colonAt == std::string::npos) continue;
    const std::string name = field.substr(0, colonAt);
    std::string value = field.substr(colonAt + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    for (const char* passed : kPassedFields)
      if (SchemeKey(name) == SchemeKey(passed)) request->SetHeaderByName(passed, value, true);
  }
  CefRefPtr<CefResourceHandler> handler = factory->Create(nullptr, nullptr, scheme, request);
  CefRefPtr<CefResponse> response = new Response();
  int64_t length = -1;
  if (!handler || !OpenResource(handler, request, response, length)) return Answer(fd, 502, "Bad Gateway");

  const int status = response->GetStatus() > 0 ? response->GetStatus() : 200;
  const std::string text = response->GetStatusText().ToString();
  // The route's URLs hold tokens: nothing of them goes into the engine's disk cache.
  std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + (text.empty() || !FieldValue(text) ? "OK" : text) +
                       "\r\nConnection: close\r\nCache-Control: no-store\r\n";
  CefHeaderMap fields;
  response->GetHeaderMap(fields);
  bool hasLength = false;
  for (const auto& [name, value] : fields) {
    const std::string n = name.ToString(), v = value.ToString();
    if (!FieldValue(n) || !FieldValue(v) || n.find(':') != std::string::npos || SchemeKey(n) == "connection" ||
        SchemeKey(n) == "cache-control")
      continue;
    hasLength |= SchemeKey(n) == "content-length";
    answer += n + ": " + v + "\r\n";
  }
  const std::string mime = response->GetMimeType().ToString();
  if (!mime.empty() && FieldValue(mime) && !response->GetHeaderByName("Content-Type").length())
    answer += "Content-Type: " + mime + "\r\n";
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

// One thread takes every connection and reads the heads of their requests, each within a second;
// only a whole head gets a thread to answer it (one of kMaxConnections). A client that connects and
// sends nothing (any local process can) holds no answering thread, and when kMaxPending such wait,
// the oldest goes: a page's request, which comes whole at once, always gets its turn.
void TakeHeads(int listener, const std::string& secret, const std::string& host) {
  struct Pending {
    int fd;
    gint64 deadline;
    std::string head;
  };
  std::vector<Pending> pending;
  std::vector<pollfd> watched;
  for (;;) {
    watched.assign(1, pollfd{listener, POLLIN, 0});
    gint64 now = g_get_monotonic_time(), next = G_MAXINT64;
    for (const Pending& p : pending) {
      watched.push_back(pollfd{p.fd, POLLIN, 0});
      next = std::min(next, p.deadline);
    }
    const int waitMs = pending.empty() ? -1 : static_cast<int>(std::max<gint64>(0, (next - now) / 1000 + 1));
    if (poll(watched.data(), watched.size(), waitMs) < 0 && errno != EINTR) return;
    now = g_get_monotonic_time();
    std::vector<Pending> still;
    for (size_t i = 0; i < pending.size(); ++i) {
      Pending& p = pending[i];
      bool done = false, keep = true;
      if (watched[i + 1].revents != 0) {
        char piece[4096];
        const ssize_t n = recv(p.fd, piece, sizeof piece, MSG_DONTWAIT);
        if (n > 0 && p.head.size() + static_cast<size_t>(n) <= kMaxHead) {
          p.head.append(piece, static_cast<size_t>(n));
          done = p.head.find("\r\n\r\n") != std::string::npos;
        } else if (!(n < 0 && (errno == EAGAIN || errno == EINTR))) {
          keep = false;  // closed, failed, or a head beyond its size
        }
      }
      if (done) {
        if (connections.fetch_add(1) >= kMaxConnections) {
          connections.fetch_sub(1);
          Answer(p.fd, 503, "Service Unavailable");
          close(p.fd);
          continue;
        }
        std::thread([fd = p.fd, head = std::move(p.head), secret, host] {
          Serve(fd, head, secret, host);
          close(fd);
          connections.fetch_sub(1);
        }).detach();
        continue;
      }
      if (!keep || now >= p.deadline) {
        close(p.fd);
        continue;
      }
      still.push_back(std::move(p));
    }
    pending = std::move(still);
    if (watched[0].revents & POLLIN) {
      const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        if (pending.size() >= kMaxPending) {
          close(pending.front().fd);
          pending.erase(pending.begin());
        }
        pending.push_back(Pending{fd, now + kHeadMicroseconds, {}});
      } else if (errno != EINTR && errno != ECONNABORTED && errno != EMFILE && errno != ENFILE && errno != EAGAIN) {
        return;
      }
    }
  }
}

struct Server {
  std::string base, secret;
};

Server Start() {
  unsigned char random[16];
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return {};
  std::string secret;
  for (unsigned char b : random) {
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
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 64) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(listener);
    return {};
  }
  const std::string host = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  std::thread([listener, secret, host] { TakeHeads(listener, secret, host); }).detach();
  return Server{"http://" + host + "/", secret};
}

const Server& TheServer() {
  static std::once_flag once;
  static Server server;
  std::call_once(once, [] { server = Start(); });
  return server;
}

}  // namespace

std::string MediaServerBase() { return TheServer().base; }
std::string MediaServerSecret() { return TheServer().secret; }

}  // namespace cefrt
