// The browser's inbox on a main context of the test's own (and on the UI loop's): what a page sent
// reaches the client in order, many items a turn, while timers, the host's tasks and a loop asked
// to end still get their turns, and a client that closes its browser mid-batch ends it safely.
#include "platform/cef/runtime/browser/inbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/cef/runtime/browser/ui_loop.h"

namespace {

using cefrt::Inbox;
using cefrt::UiLoop;

constexpr gint64 kLongTurnUs = gint64{60} * 1000 * 1000;  // no turn of these tests ends by its time

// A main context of the test's own.
class Context {
 public:
  Context() : context_(g_main_context_new()) {}
  ~Context() {
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_context_unref(context_);
  }
  GMainContext* get() const { return context_; }
  // One turn of the loop, not waiting; whether anything ran.
  bool Turn() { return g_main_context_iteration(context_, FALSE); }

 private:
  GMainContext* context_;
};

// Items come in the order pushed, across the turns the yield asked for, and a turn takes as many
// as the yield allows: one turn per item would leave a flood behind.
TEST(Inbox, ItemsComeInOrderInBatchesAsTheYieldAllows) {
  struct Case {
    int everyNth;  // the yield says "give the loop its turn" at each nth ask; 0: never
    std::vector<std::vector<int>> turns;
  };
  for (const Case& c : {Case{0, {{0, 1, 2, 3, 4, 5, 6}}}, Case{3, {{0, 1, 2}, {3, 4, 5}, {6}}},
                        Case{1, {{0}, {1}, {2}, {3}, {4}, {5}, {6}}}}) {
    Context context;
    int asked = 0;
    Inbox inbox(
        G_PRIORITY_DEFAULT, kLongTurnUs, [&] { return c.everyNth > 0 && ++asked % c.everyNth == 0; }, context.get());
    std::vector<std::vector<int>> turns;
    std::vector<int>* turn = nullptr;
    for (int i = 0; i < 7; ++i) inbox.Push([i, &turn] { turn->push_back(i); });
    for (int t = 0; t < 20; ++t) {  // more than a turn per item would take
      turns.emplace_back();
      turn = &turns.back();
      if (!context.Turn()) {
        turns.pop_back();
        break;
      }
    }
    EXPECT_EQ(turns, c.turns) << "a yield at each " << c.everyNth << "th ask";
    EXPECT_EQ(inbox.Size(), 0u);
  }
}

// A page that never stops sending (each item brings another, as a flood whose end never comes
// within a turn): the turn still ends by its budget alone, and a timer of the loop fires while the
// flood goes on.
TEST(Inbox, ATimerFiresDuringAnEndlessFlood) {
  Context context;
  Inbox inbox(G_PRIORITY_DEFAULT + 10, 1000, nullptr, context.get());
  constexpr int kGiveUp = 5'000'000;
  int delivered = 0, deliveredWhenFired = -1;
  std::function<void()> next = [&] {
    if (++delivered < kGiveUp) inbox.Push(next);
  };
  inbox.Push(next);
  GSource* timer = g_timeout_source_new(5);
  g_source_set_callback(
      timer,
      [](gpointer data) -> gboolean {
        auto* fired = static_cast<std::pair<int*, int*>*>(data);
        *fired->second = *fired->first;
        return G_SOURCE_REMOVE;
      },
      new std::pair<int*, int*>(&delivered, &deliveredWhenFired),
      [](gpointer data) { delete static_cast<std::pair<int*, int*>*>(data); });
  g_source_attach(timer, context.get());
  g_source_unref(timer);
  while (deliveredWhenFired < 0 && delivered < kGiveUp) g_main_context_iteration(context.get(), TRUE);
  EXPECT_GT(deliveredWhenFired, 0);
  EXPECT_LT(deliveredWhenFired, kGiveUp) << "the flood was drained before the timer had its turn";
  EXPECT_EQ(inbox.Size(), 1u) << "the flood goes on";
  inbox.Clear();
}

// On the UI loop: a task of the host's that comes due, or the message loop asked to end, takes
// its turn before the batch's next item; the rest follow in the next turn, in order.
TEST(Inbox, TheHostsTaskAndAQuitEndTheUiLoopsTurn) {
  UiLoop& loop = UiLoop::Get();
  Inbox inbox(G_PRIORITY_DEFAULT + 10, kLongTurnUs, [&loop] { return loop.WantsTurn(); });
  std::vector<std::string> seen;
  inbox.Push([&] {
    seen.push_back("item 0");
    loop.Post([&] { seen.push_back("task"); });
  });
  inbox.Push([&] {
    seen.push_back("item 1");
    loop.Quit();
  });
  for (int i = 2; i < 5; ++i) inbox.Push([&seen, i] { seen.push_back("item " + std::to_string(i)); });
  inbox.Push([&loop] { loop.Quit(); });
  loop.Run();
  ASSERT_EQ(seen, (std::vector<std::string>{"item 0", "task", "item 1"}));
  loop.Run();
  EXPECT_EQ(seen, (std::vector<std::string>{"item 0", "task", "item 1", "item 2", "item 3", "item 4"}));
  EXPECT_EQ(inbox.Size(), 0u);
}

// A client that closes its browser from an item: what waits behind it is dropped, never run, and
// its captures are released; with the owner freed mid-batch the turn ends safely (ASan watches).
// An inbox cleared from within an item takes new items again.
TEST(Inbox, AnItemThatClearsOrFreesItsInboxEndsTheBatch) {
  for (bool freeIt : {false, true}) {
    Context context;
    auto inbox = std::make_unique<Inbox>(G_PRIORITY_DEFAULT, kLongTurnUs, nullptr, context.get());
    std::vector<int> ran;
    auto held = std::make_shared<int>(0);
    inbox->Push([&] { ran.push_back(0); });
    inbox->Push([&] {
      ran.push_back(1);
      if (freeIt)
        inbox.reset();
      else
        inbox->Clear();
    });
    inbox->Push([&ran, held] { ran.push_back(2); });
    context.Turn();
    EXPECT_EQ(ran, (std::vector<int>{0, 1})) << "freed " << freeIt;
    EXPECT_EQ(held.use_count(), 1) << "freed " << freeIt;
    EXPECT_FALSE(context.Turn()) << "freed " << freeIt;
    if (freeIt) continue;
    inbox->Push([&] { ran.push_back(3); });
    context.Turn();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 3}));
  }
}

}  // namespace
