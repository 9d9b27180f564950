#include "platform/cef/runtime/browser/inbox.h"

#include <deque>
#include <utility>

namespace cefrt {

struct Inbox::State {
  int priority;
  gint64 budgetUs;
  std::function<bool()> yield;
  GMainContext* context;
  std::deque<std::function<void()>> items;
  GSource* source = nullptr;  // attached while items wait

  void Stop() {
    if (GSource* s = std::exchange(source, nullptr)) {
      g_source_destroy(s);
      g_source_unref(s);
    }
  }

  // The source's callback: its data is a State held for it (see Push).
  static gboolean Dispatch(gpointer data) {
    // Held for the whole turn: an item may clear the inbox or free its owner.
    std::shared_ptr<State> state = *static_cast<std::shared_ptr<State>*>(data);
    const gint64 end = g_get_monotonic_time() + state->budgetUs;
    for (bool first = true; !state->items.empty(); first = false) {
      if (!first && (g_get_monotonic_time() >= end || (state->yield && state->yield()))) return G_SOURCE_CONTINUE;
      std::function<void()> item = std::move(state->items.front());
      state->items.pop_front();
      item();
    }
    state->Stop();
    return G_SOURCE_REMOVE;
  }
};

Inbox::Inbox(int priority, gint64 budgetUs, std::function<bool()> yield, GMainContext* context)
    : state_(std::make_shared<State>(
          State{priority, budgetUs, std::move(yield), context ? context : g_main_context_default(), {}, nullptr})) {}

Inbox::~Inbox() { Clear(); }

void Inbox::Push(std::function<void()> item) {
  state_->items.push_back(std::move(item));
  if (state_->source) return;
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, state_->priority);
  g_source_set_callback(source, State::Dispatch, new std::shared_ptr<State>(state_),
                        [](gpointer data) { delete static_cast<std::shared_ptr<State>*>(data); });
  g_source_attach(source, state_->context);
  state_->source = source;
}

void Inbox::Clear() {
  state_->Stop();
  // Released after the queue is empty: an item's captures may reach back into the inbox.
  std::deque<std::function<void()>> dropped;
  dropped.swap(state_->items);
}

size_t Inbox::Size() const { return state_->items.size(); }

}  // namespace cefrt
