/*
 * Turns a handler's callback protocol into blocking calls for a worker thread. OpenResource starts
 * the request and sleeps on a Continuation until the handler resumes or cancels it; ReadResource
 * is then called repeatedly for the body.
 */
#include "platform/cef/runtime/browser/resource_driver.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace cefrt {
namespace {

// Resumes a request a handler answers later. Open and ProcessRequest may hand it to another thread.
class Continuation : public CefCallback {
 public:
  void Continue() override { Finish(true); }
  void Cancel() override { Finish(false); }
  // True once continued; false when cancelled or never resumed in time.
  bool Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; });
    return done_ && ok_;
  }

 private:
  void Finish(bool ok) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The first call decides; a later Continue or Cancel changes nothing.
      if (done_) return;
      done_ = true;
      ok_ = ok;
    }
    wake_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false, ok_ = false;
  IMPLEMENT_REFCOUNTING(Continuation);
};

class ReadContinuation : public CefResourceReadCallback {
 public:
  // Nothing waits for this: ReadResource takes a read without bytes as the end.
  void Continue(int) override {}
  IMPLEMENT_REFCOUNTING(ReadContinuation);
};

}  // namespace

bool OpenResource(CefRefPtr<CefResourceHandler> handler, CefRefPtr<CefRequest> request, CefRefPtr<CefResponse> response,
                  int64_t& length) {
  CefRefPtr<Continuation> resume = new Continuation();
  bool handleRequest = false;
  // Open returning true with `handleRequest` set goes on at once, and with it unset waits. False
  // with it unset falls back to ProcessRequest, which waits for Continue; false with it set
  // cancels.
  if (handler->Open(request, handleRequest, resume.get())) {
    if (!handleRequest && !resume->Wait()) {
      handler->Cancel();
      return false;
    }
  } else if (handleRequest || !handler->ProcessRequest(request, resume.get()) || !resume->Wait()) {
    handler->Cancel();
    return false;
  }
  // Stays unknown if the handler leaves it untouched.
  length = -1;
  CefString redirect;
  handler->GetResponseHeaders(response, length, redirect);
  return true;
}

int ReadResource(CefRefPtr<CefResourceHandler> handler, char* buffer, int size) {
  CefRefPtr<ReadContinuation> resume = new ReadContinuation();
  int got = 0;
  if (size <= 0) return 0;
  const bool more = handler->Read(buffer, size, got, resume.get());
  if (got < 0) return -1;  // the handler failed
  if (!more || got == 0) return 0;
  // A handler that claims more than `size` must not make the caller read past its buffer.
  return std::min(got, size);
}

}  // namespace cefrt
