/*
 * Answers HTTP requests on a loopback socket from a map of fixed bodies. The constructor opens the
 * listener and starts one thread, which takes clients one after another, reads a request, writes
 * the answer and closes the connection. The maps and the port are set before that thread starts
 * and stay unchanged, so they need no lock.
 */
#include "tests/support/loopback_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

LoopbackHttp::LoopbackHttp(std::map<std::string, std::string> files, std::map<std::string, std::string> fields)
    : files_(std::move(files)), fields_(std::move(fields)) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays zero, so bind picks a free one, and getsockname writes it back into this
  // struct.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (listener_ >= 0) close(listener_);
    // With -1 here no thread starts, Origin() returns an empty string and the destructor has
    // nothing to close.
    listener_ = -1;
    return;
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

LoopbackHttp::~LoopbackHttp() {
  if (listener_ >= 0) shutdown(listener_, SHUT_RDWR);  // wakes the thread's poll
  // Joined before the close, so the thread cannot use a descriptor number that has been given up.
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) close(listener_);
}

std::string LoopbackHttp::Origin() const {
  return listener_ < 0 ? std::string() : "http://127.0.0.1:" + std::to_string(port_);
}

void LoopbackHttp::Serve() {
  for (;;) {
    pollfd watch{listener_, POLLIN, 0};
    if (poll(&watch, 1, -1) < 0) continue;
    if (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) return;
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    std::string request;
    char buffer[4096];
    // Reads up to the blank line that ends the headers, which may arrive in pieces; a request body
    // is not waited for.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
      const ssize_t got = read(client, buffer, sizeof(buffer));
      if (got <= 0) break;
      request.append(buffer, static_cast<size_t>(got));
    }
    // "GET /path?query HTTP/1.1": the path alone names the file.
    const size_t start = request.find(' ') + 1;
    // "GET /a.html?x=1 HTTP/1.1" has start 4 and yields "/a.html?x=1", cut to "/a.html" below.
    // Without a space, npos + 1 wraps to 0.
    std::string path = request.substr(start, request.find(' ', start) - start);
    path = path.substr(0, path.find_first_of("?#"));
    auto it = files_.find(path);
    const std::string body = it == files_.end() ? "not found" : it->second;
    // Looked up apart from the body, so a 404 can carry extra header lines too.
    auto extra = fields_.find(path);
    const std::string answer = std::string("HTTP/1.0 ") + (it == files_.end() ? "404 Not Found" : "200 OK") +
                               "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
                               "\r\n" + (extra == fields_.end() ? "" : extra->second) + "Connection: close\r\n\r\n" +
                               body;
    // One write may take only part of the answer, so the rest follows from `sent`.
    for (size_t sent = 0; sent < answer.size();) {
      const ssize_t n = write(client, answer.data() + sent, answer.size() - sent);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    close(client);
  }
}

}  // namespace testing_support
