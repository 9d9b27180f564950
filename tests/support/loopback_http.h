#pragma once
// A small web server on the loopback interface for the web host's tests: pages from "the
// internet" (a foreign origin) without touching the network. It serves fixed files over HTTP/1.0
// from a thread of its own until it is destroyed.

#include <map>
#include <string>
#include <thread>

namespace testing_support {

class LoopbackHttp {
 public:
  // Serves `files` (path such as "/news.html" -> body, as text/html) on 127.0.0.1 at a free port;
  // every other path gets 404. `fields` adds header lines to a path's answer ("Content-Disposition:
  // attachment", each ending in CRLF).
  explicit LoopbackHttp(std::map<std::string, std::string> files, std::map<std::string, std::string> fields = {});
  ~LoopbackHttp();
  LoopbackHttp(const LoopbackHttp&) = delete;
  LoopbackHttp& operator=(const LoopbackHttp&) = delete;

  // "http://127.0.0.1:PORT", or empty when no socket could be had.
  std::string Origin() const;

 private:
  void Serve();
  std::map<std::string, std::string> files_, fields_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace testing_support
