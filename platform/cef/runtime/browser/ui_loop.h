#pragma once
// The browser process's UI thread: the GLib main loop of the thread that initialised the
// framework, which the engine's own events (views, user messages, scheme requests) run on as well.
// Other threads (the resource workers, CefPostTask callers) hand work to it through this queue.

#include <glib.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace cefrt {

class UiLoop {
 public:
  static UiLoop& Get();

  // From any thread. Tasks run in the order they come due; equal times keep the posting order.
  void Post(std::function<void()> task, int64_t delayMs = 0);
  // Runs the main loop (tasks and the engine's events) until Quit; runs may nest.
  void Run();
  // Ends the innermost Run; nothing when none runs.
  void Quit();
  // Runs the tasks due now, none that they post, and one round of the engine's pending events.
  void DoWork();
  // Drops every queued task (the framework shuts down). Tasks are released outside the lock.
  void Clear();
  // For a source of lower priority that works through a batch: true when the loop should have its
  // turn back before the batch's next item, because a task is due or the innermost Run was asked
  // to end.
  bool WantsTurn();

  struct Source;  // the queue's place in the main context

 private:
  using Clock = std::chrono::steady_clock;
  UiLoop();
  // For the source: how long until the first task is due (-1: none queued, 0: due now).
  int MillisecondsToFirst();
  // Runs the first task if it is due; the source's dispatch.
  void RunFirstDue();

  std::multimap<Clock::time_point, std::function<void()>> tasks_;
  std::mutex mutex_;
  GMainContext* context_;
  std::vector<GMainLoop*> running_;  // innermost last
};

}  // namespace cefrt
