#pragma once
// What a page sent, on its way to the client: kept in the order it came and handed over from a
// source of the main context, as many items per turn of the loop as fit a small budget of time. A
// page that sends without waiting then costs the loop one turn per batch, not one per message,
// while the loop's timers and the host's own tasks still come between batches however long the
// queue grows.

#include <glib.h>

#include <cstddef>
#include <functional>
#include <memory>

namespace cefrt {

class Inbox {
 public:
  // Items run at `priority` in `context` (null: the default one). A turn runs one item, then more
  // while it has run for less than `budgetUs` microseconds and `yield` (when given, asked before
  // each further item) says the loop need not have its turn back.
  Inbox(int priority, gint64 budgetUs, std::function<bool()> yield = nullptr, GMainContext* context = nullptr);
  // Drops what waits; safe from within an item.
  ~Inbox();
  Inbox(const Inbox&) = delete;
  Inbox& operator=(const Inbox&) = delete;

  void Push(std::function<void()> item);
  // Drops what waits (the items not yet run are released, never run); safe from within an item.
  void Clear();
  size_t Size() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace cefrt
