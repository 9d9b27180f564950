#include "platform/cef/runtime/browser/ui_loop.h"

namespace cefrt {

UiLoop& UiLoop::Get() {
  static UiLoop* loop = new UiLoop();  // lives until the process ends: reader threads may post late
  return *loop;
}

void UiLoop::Post(std::function<void()> task, int64_t delayMs) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.emplace(Clock::now() + std::chrono::milliseconds(delayMs < 0 ? 0 : delayMs), std::move(task));
  }
  wake_.notify_all();
}

void UiLoop::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  ++running_;
  while (!quit_) {
    if (tasks_.empty()) {
      wake_.wait(lock);
      continue;
    }
    auto first = tasks_.begin();
    if (first->first > Clock::now()) {
      wake_.wait_until(lock, first->first);
      continue;
    }
    std::function<void()> task = std::move(first->second);
    tasks_.erase(first);
    lock.unlock();
    task();
    task = nullptr;  // released before the lock is taken again: its captures may post
    lock.lock();
  }
  quit_ = false;
  --running_;
}

void UiLoop::Quit() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_ == 0) return;
    quit_ = true;
  }
  wake_.notify_all();
}

void UiLoop::DoWork() {
  std::unique_lock<std::mutex> lock(mutex_);
  const Clock::time_point now = Clock::now();
  std::multimap<Clock::time_point, std::function<void()>> due;
  due.insert(std::make_move_iterator(tasks_.begin()), std::make_move_iterator(tasks_.upper_bound(now)));
  tasks_.erase(tasks_.begin(), tasks_.upper_bound(now));
  lock.unlock();
  for (auto& [_, task] : due) task();
}

void UiLoop::Clear() {
  std::multimap<Clock::time_point, std::function<void()>> dropped;
  std::lock_guard<std::mutex> lock(mutex_);
  dropped.swap(tasks_);
}

}  // namespace cefrt
