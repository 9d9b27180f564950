#pragma once
// The browser process's UI task queue: other threads (a render process's reader, the resource
// workers, CefPostTask) hand work to the UI thread through it.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

namespace cefrt {

class UiLoop {
 public:
  static UiLoop& Get();

  void Post(std::function<void()> task, int64_t delayMs = 0);
  // Runs tasks as they come due until Quit is called from one of them.
  void Run();
  // Ends the innermost Run; nothing when none runs.
  void Quit();
  // Runs the tasks due now, none that they post.
  void DoWork();
  // Drops every queued task (the framework shuts down). Tasks are released outside the lock.
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;
  // Due time, then posting order: equal times keep the order tasks were posted in.
  std::multimap<Clock::time_point, std::function<void()>> tasks_;
  std::mutex mutex_;
  std::condition_variable wake_;
  int running_ = 0;
  bool quit_ = false;
};

}  // namespace cefrt
