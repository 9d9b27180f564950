#include "platform/cef/runtime/renderer/console_budget.h"

#include <algorithm>
#include <utility>

namespace cefrt {
namespace {

// Per frame: a burst of 256 KB, then 128 KB a second; the foreign frames together: 1 MB, then
// 256 KB a second. Far more than a page's diagnostics, far less than the host's memory.
constexpr double kFrameBurst = 256 * 1024, kFrameRate = 128 * 1024;
constexpr double kForeignBurst = 1024 * 1024, kForeignRate = 256 * 1024;
// What a line costs beyond its text: a small line is not free.
constexpr size_t kLineCost = 128;
// Frames remembered: beyond this many, the oldest-refilled are forgotten (a page of many frames).
constexpr size_t kMaxFrames = 4096;

}  // namespace

void ConsoleBudget::Bucket::Refill(int64_t nowUs, double capacity, double perSecond) {
  if (bytes < 0) {
    bytes = capacity;
  } else if (nowUs > atUs) {
    bytes = std::min(capacity, bytes + perSecond * static_cast<double>(nowUs - atUs) / 1e6);
  }
  atUs = std::max(atUs, nowUs);
}

ConsoleBudget::Verdict ConsoleBudget::Take(const std::string& frameId, const std::string& url, bool own, size_t bytes,
                                           int64_t nowUs) {
  if (frames_.size() >= kMaxFrames && !frames_.count(frameId)) {
    auto oldest = std::min_element(frames_.begin(), frames_.end(), [](const auto& a, const auto& b) {
      return a.second.bucket.atUs < b.second.bucket.atUs;
    });
    frames_.erase(oldest);
  }
  FrameState& frame = frames_.try_emplace(frameId, FrameState{Bucket{-1, nowUs}}).first->second;
  frame.bucket.Refill(nowUs, kFrameBurst, kFrameRate);
  if (!own) foreign_.Refill(nowUs, kForeignBurst, kForeignRate);
  const double cost = static_cast<double>(bytes + kLineCost);
  Verdict verdict;
  // A frame that is dropping waits for half its budget: a flood is not let through a line at a time.
  const double needed = frame.dropped > 0 ? std::max(cost, kFrameBurst / 2) : cost;
  if (frame.bucket.bytes < needed || (!own && foreign_.bytes < cost)) {
    if (frame.dropped++ == 0)
      verdict.notice = "console lines of " + url + " are being dropped: it writes more than the console takes";
    return verdict;
  }
  frame.bucket.bytes -= cost;
  if (!own) foreign_.bytes -= cost;
  if (frame.dropped > 0)
    verdict.notice = std::to_string(std::exchange(frame.dropped, 0)) + " console lines of " + url + " were dropped";
  verdict.send = true;
  return verdict;
}

std::string CutConsoleLine(const std::string& text) {
  if (text.size() <= kMaxConsoleLine) return text;
  size_t end = kMaxConsoleLine;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end) + "... (" + std::to_string(text.size() - end) + " more bytes cut)";
}

}  // namespace cefrt
