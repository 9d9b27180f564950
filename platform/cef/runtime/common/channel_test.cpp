/*
 * Checks framing over real Unix socket pairs and field parsing on strings in memory. The socket
 * tests write raw bytes or frames at one end, shut that end down for writing, and read at the
 * other, so that a reader wanting more sees the end of the connection instead of waiting.
 */
#include "platform/cef/runtime/common/channel.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace cefrt {
namespace {

// Owns both ends for one test or one case. The tests write to `fd[0]` and read from `fd[1]`.
struct SocketPair {
  SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
  ~SocketPair() {
    ::close(fd[0]);
    ::close(fd[1]);
  }
  int fd[2];
};

TEST(Channel, FramesArriveWhole) {
  SocketPair s;
  const std::string big(3 << 20, 'x');  // larger than the socket's buffer: written from a thread
  std::thread writer([&] {
    EXPECT_TRUE(WriteFrame(s.fd[0], FrameKind::kNavigate, "app://ui/index.html"));
    EXPECT_TRUE(WriteFrame(s.fd[0], FrameKind::kLoadEnd, ""));
    EXPECT_TRUE(WriteFrame(s.fd[0], FrameKind::kProcessMessage, big));
    ::shutdown(s.fd[0], SHUT_WR);
  });
  FrameKind kind;
  std::string payload;
  ASSERT_EQ(ReadFrame(s.fd[1], kind, payload), ReadResult::kFrame);
  EXPECT_EQ(kind, FrameKind::kNavigate);
  EXPECT_EQ(payload, "app://ui/index.html");
  // The same string is reused, so this also shows that an empty frame clears the earlier payload.
  ASSERT_EQ(ReadFrame(s.fd[1], kind, payload), ReadResult::kFrame);
  EXPECT_EQ(kind, FrameKind::kLoadEnd);
  EXPECT_EQ(payload, "");
  ASSERT_EQ(ReadFrame(s.fd[1], kind, payload), ReadResult::kFrame);
  EXPECT_EQ(payload, big);
  // The writer's shutdown ends the stream between frames, where the next header would start.
  EXPECT_EQ(ReadFrame(s.fd[1], kind, payload), ReadResult::kEnd);
  // The thread uses `s` and `big` by reference, so it must finish before they are destroyed.
  writer.join();
}

TEST(Channel, BrokenHeadersAreRefused) {
  struct Case {
    std::string bytes;
    ReadResult result;
  } cases[] = {
      {std::string("\x01\x00\x00\x00\x00", 5) + "x", ReadResult::kBroken},  // kind 0
      {std::string("\x01\x00\x00\x00\x08", 5) + "x", ReadResult::kBroken},  // beyond the last kind
      {std::string("\x00\x00\x00\x50\x01", 5), ReadResult::kBroken},        // over the size limit
      {std::string("\x05\x00\x00", 3), ReadResult::kEnd},                   // the header cut off
      {std::string("\x05\x00\x00\x00\x01", 5) + "ab", ReadResult::kEnd},    // the payload cut off
  };
  for (const auto& c : cases) {
    SocketPair s;
    // No reader runs yet, so this works only because a few bytes fit in the socket's buffer.
    ASSERT_EQ(::write(s.fd[0], c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
    ::shutdown(s.fd[0], SHUT_WR);
    FrameKind kind;
    std::string payload;
    EXPECT_EQ(ReadFrame(s.fd[1], kind, payload), c.result);
  }
}

TEST(Channel, ALyingLengthCostsOnlyWhatArrives) {
  SocketPair s;
  // A header that announces a gigabyte, then ten bytes and the end.
  const std::string bytes = std::string("\x00\x00\x00\x40\x04", 5) + "0123456789";
  // 0x40000000 equals kMaxFramePayload exactly, so the header is accepted and reading the payload
  // begins.
  ASSERT_EQ(::write(s.fd[0], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::shutdown(s.fd[0], SHUT_WR);
  FrameKind kind;
  std::string payload;
  EXPECT_EQ(ReadFrame(s.fd[1], kind, payload), ReadResult::kEnd);
  // Only the first 1 MiB chunk was reserved when the stream ended, and clear() normally keeps that
  // capacity; hence a bound of 4 MiB, not ten bytes.
  EXPECT_LT(payload.capacity(), 4u << 20);
}

TEST(Channel, FieldsMustFillThePayloadExactly) {
  FieldWriter w;
  // This makes 21 bytes: 4 for each number, 4 for the string's length and 9 for its text.
  w.U32(7).I32(-200).Str("text/html");
  uint32_t u;
  int32_t i;
  std::string s;
  FieldReader whole(w.out);
  EXPECT_TRUE(whole.U32(u) && whole.I32(i) && whole.Str(s));
  EXPECT_TRUE(whole.Done());
  EXPECT_EQ(u, 7u);
  EXPECT_EQ(i, -200);
  EXPECT_EQ(s, "text/html");
  FieldReader leftover(w.out);
  EXPECT_TRUE(leftover.U32(u));
  EXPECT_FALSE(leftover.Done());
  // With 20 bytes left in all, the string still claims 9 but only 8 follow its length, so the last
  // read fails and Done() stays false.
  const std::string cut = w.out.substr(0, w.out.size() - 1);
  FieldReader past(cut);
  EXPECT_FALSE(past.U32(u) && past.I32(i) && past.Str(s));
  EXPECT_FALSE(past.Done());
}

}  // namespace
}  // namespace cefrt
