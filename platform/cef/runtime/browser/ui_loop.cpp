/*
 * Runs posted tasks in order of due time on the default GLib main context. Post may come from any
 * thread: it queues under the mutex and wakes the context, whose Source then runs one due task per
 * dispatch. DoWork instead runs all the due tasks itself, for a host that drives its own loop.
 * Tasks run and are released without the lock, so they may post, quit or run a nested loop.
 */
#include "platform/cef/runtime/browser/ui_loop.h"

namespace cefrt {

// The queue as a source of the main context: ready when the first task is due, and waking the
// loop exactly then.
struct UiLoop::Source {
  // Must stay first: GLib allocates the whole struct but hands out a GSource pointer, which is
  // cast back.
  GSource base;
  UiLoop* loop;

  static gboolean Prepare(GSource* source, gint* timeout) {
    *timeout = reinterpret_cast<Source*>(source)->loop->MillisecondsToFirst();
    return *timeout == 0;
  }
  static gboolean Check(GSource* source) { return reinterpret_cast<Source*>(source)->loop->MillisecondsToFirst() == 0; }
  static gboolean Dispatch(GSource* source, GSourceFunc, gpointer) {
    // Only one task per dispatch, so the context can look at its other sources in between.
    reinterpret_cast<Source*>(source)->loop->RunFirstDue();
    return G_SOURCE_CONTINUE;
  }
};

namespace {
GSourceFuncs g_sourceFuncs = {
    UiLoop::Source::Prepare, UiLoop::Source::Check, UiLoop::Source::Dispatch, nullptr, nullptr, nullptr};
}  // namespace

UiLoop& UiLoop::Get() {
  static UiLoop* loop = new UiLoop();  // lives until the process ends: worker threads may post late
  return *loop;
}

UiLoop::UiLoop() : context_(g_main_context_default()) {
  GSource* source = g_source_new(&g_sourceFuncs, sizeof(Source));
  reinterpret_cast<Source*>(source)->loop = this;
  g_source_set_name(source, "framework tasks");
  g_source_attach(source, context_);
  g_source_unref(source);  // the context keeps it
}

void UiLoop::Post(std::function<void()> task, int64_t delayMs) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Tasks with equal due times keep the order they were posted in.
    tasks_.emplace(Clock::now() + std::chrono::milliseconds(delayMs < 0 ? 0 : delayMs), std::move(task));
  }
  // A loop already asleep has an older timeout; waking it makes Prepare work out a new one.
  g_main_context_wakeup(context_);
}

int UiLoop::MillisecondsToFirst() {
  std::lock_guard<std::mutex> lock(mutex_);
  // To GLib, -1 means no timeout of this source's own.
  if (tasks_.empty()) return -1;
  auto wait = tasks_.begin()->first - Clock::now();
  if (wait <= Clock::duration::zero()) return 0;
  // Rounded up: a loop woken a little early would only find the task not yet due.
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
  // A wait of 1.2 ms gives 2, and one beyond the int range is cut to the largest int.
  return ms > G_MAXINT ? G_MAXINT : static_cast<int>(ms);
}

void UiLoop::RunFirstDue() {
  std::function<void()> task;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto first = tasks_.begin();
    // Looked at afresh, since Clear or DoWork may have emptied the queue after Check.
    if (first == tasks_.end() || first->first > Clock::now()) return;
    task = std::move(first->second);
    tasks_.erase(first);
  }
  task();
  task = nullptr;  // released here, outside the lock: its captures may post
}

bool UiLoop::WantsTurn() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The innermost loop was asked to end but has not returned yet.
  if (!running_.empty() && !g_main_loop_is_running(running_.back())) return true;
  return !tasks_.empty() && tasks_.begin()->first <= Clock::now();
}

void UiLoop::Run() {
  GMainLoop* loop = g_main_loop_new(context_, FALSE);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Calls may nest; the last entry is the innermost loop, the one Quit ends.
    running_.push_back(loop);
  }
  g_main_loop_run(loop);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Taken out before the unref, so Quit and WantsTurn cannot reach a freed loop.
    std::erase(running_, loop);
  }
  g_main_loop_unref(loop);
}

void UiLoop::Quit() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!running_.empty()) g_main_loop_quit(running_.back());
}

void UiLoop::DoWork() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Read once, so both bounds below pick the same tasks; one posted by a running task is not in
  // this batch.
  const Clock::time_point now = Clock::now();
  std::multimap<Clock::time_point, std::function<void()>> due;
  due.insert(std::make_move_iterator(tasks_.begin()), std::make_move_iterator(tasks_.upper_bound(now)));
  tasks_.erase(tasks_.begin(), tasks_.upper_bound(now));
  lock.unlock();
  for (auto& [_, task] : due) task();
  due.clear();
  // One turn without waiting, for the context's other sources.
  g_main_context_iteration(context_, FALSE);
}

void UiLoop::Clear() {
  // Declared before the lock, so the dropped tasks are destroyed after it is released and their
  // captures may post.
  std::multimap<Clock::time_point, std::function<void()>> dropped;
  std::lock_guard<std::mutex> lock(mutex_);
  dropped.swap(tasks_);
}

}  // namespace cefrt
