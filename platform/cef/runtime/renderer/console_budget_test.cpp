// A page's console is bounded: a flood from one frame is dropped with one notice and a count,
// frames keep budgets of their own, and the foreign frames together cannot take more than one.
#include "platform/cef/runtime/renderer/console_budget.h"

#include <gtest/gtest.h>

namespace {

using cefrt::ConsoleBudget;

// Lines of `bytes` from a frame until one is dropped; how many went.
int SentUntilDropped(ConsoleBudget& budget, const std::string& frame, bool own, size_t bytes, int64_t now,
                     std::string* notice = nullptr) {
  for (int sent = 0; sent < 100000; ++sent) {
    ConsoleBudget::Verdict v = budget.Take(frame, "http://news/" + frame, own, bytes, now);
    if (!v.send) {
      if (notice) *notice = v.notice;
      return sent;
    }
  }
  return -1;
}

TEST(ConsoleBudget, AFloodIsDroppedWithOneNoticeAndCountedWhenLinesGoAgain) {
  ConsoleBudget budget;
  std::string notice;
  const int burst = SentUntilDropped(budget, "1-2", false, 16 * 1024, 0, &notice);
  EXPECT_GT(burst, 4);
  EXPECT_LT(burst, 32) << "a frame's burst is bounded";
  EXPECT_EQ(notice, "console lines of http://news/1-2 are being dropped: it writes more than the console takes");
  // Further drops are quiet.
  for (int i = 0; i < 5; ++i) {
    ConsoleBudget::Verdict quiet = budget.Take("1-2", "http://news/1-2", false, 16 * 1024, 0);
    EXPECT_FALSE(quiet.send);
    EXPECT_EQ(quiet.notice, "");
  }
  // A second later the frame has budget again, and the count of what was lost comes first.
  EXPECT_FALSE(budget.Take("1-2", "http://news/1-2", false, 100, 100000).send) << "not a line at a time";
  ConsoleBudget::Verdict v = budget.Take("1-2", "http://news/1-2", false, 100, 1000000);
  EXPECT_TRUE(v.send);
  EXPECT_EQ(v.notice, "7 console lines of http://news/1-2 were dropped");
  EXPECT_EQ(budget.Take("1-2", "http://news/1-2", false, 100, 1000000).notice, "");
}

TEST(ConsoleBudget, ForeignFramesShareABudgetAndOwnFramesKeepTheirs) {
  ConsoleBudget budget;
  // Many foreign frames together stop at the shared budget, well before each has used its own.
  int foreign = 0;
  for (int f = 0; f < 64; ++f) foreign += SentUntilDropped(budget, "1-" + std::to_string(f + 10), false, 8 * 1024, 0);
  EXPECT_LT(foreign, 200);
  // The application's own frame is not held up by them.
  EXPECT_GT(SentUntilDropped(budget, "1-1", true, 8 * 1024, 0), 20);
}

TEST(ConsoleBudget, LongLinesAreCutBetweenCharacters) {
  EXPECT_EQ(cefrt::CutConsoleLine("short"), "short");
  std::string line(cefrt::kMaxConsoleLine - 1, 'a');
  line += "üü";
  const std::string cut = cefrt::CutConsoleLine(line);
  EXPECT_EQ(cut, std::string(cefrt::kMaxConsoleLine - 1, 'a') + "... (4 more bytes cut)");
  EXPECT_EQ(cefrt::CutConsoleLine(std::string(64 << 20, 'x')), std::string(cefrt::kMaxConsoleLine, 'x') + "... (" +
                                                                   std::to_string((64 << 20) - cefrt::kMaxConsoleLine) +
                                                                   " more bytes cut)");
}

}  // namespace
