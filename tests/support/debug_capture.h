#pragma once
// Windows only: collects what programs write to the debugger output (OutputDebugString) while it
// lives, the way a debug-output viewer does when no debugger is attached. All programs of a
// logon share the channel, so tests that capture it must not run at the same time (their CTest
// lock "dbwin").

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

class DebugOutputCapture {
 public:
  DebugOutputCapture();
  ~DebugOutputCapture();
  DebugOutputCapture(const DebugOutputCapture&) = delete;
  DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

  // Every text received so far, each followed by "\n". Programs that have ended have delivered
  // all of theirs.
  std::string Lines();

 private:
  void Collect();

  void* bufferReady_ = nullptr;
  void* dataReady_ = nullptr;
  void* mapping_ = nullptr;
  const char* view_ = nullptr;
  std::atomic<bool> stop_{false};
  std::atomic<unsigned> idle_{0};  // waits that ended with nothing received
  std::mutex mutex_;
  std::string lines_;
  std::thread thread_;
};

}  // namespace testing_support
