#pragma once
// How much of a page's console goes to the browser. Native events are bounded; console lines must
// be too, or a frame that prints without end (a foreign one, say) fills the host's memory and holds
// up the page's own events behind its lines. Each frame has a budget of bytes that refills with
// time, and the frames that are not the application's own share one more: a line beyond them is
// dropped, and the frame's lines go again once its budget is half full. The frame's first dropped
// line says so once; the next line that goes says how many were dropped.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace cefrt {

// Lines are cut to this many bytes before they travel (the console's script cuts them to 16,384
// characters before that).
constexpr size_t kMaxConsoleLine = 64 * 1024;

class ConsoleBudget {
 public:
  struct Verdict {
    bool send = false;
    std::string notice;  // a line to send before it, or in its place, when not empty
  };
  // A line of `bytes` from the frame `frameId` (shown as `url`) at `nowUs` (a monotonic clock);
  // `own`: one of the application's own frames.
  Verdict Take(const std::string& frameId, const std::string& url, bool own, size_t bytes, int64_t nowUs);
  // The frame's document is gone: its budget goes with it.
  void Forget(const std::string& frameId) { frames_.erase(frameId); }

 private:
  struct Bucket {
    double bytes;
    int64_t atUs;
    void Refill(int64_t nowUs, double capacity, double perSecond);
  };
  struct FrameState {
    Bucket bucket;
    size_t dropped = 0;
  };
  std::map<std::string, FrameState> frames_;
  Bucket foreign_{-1, 0};
};

// `text` cut to kMaxConsoleLine bytes at a character's start, saying how much was cut.
std::string CutConsoleLine(const std::string& text);

}  // namespace cefrt
