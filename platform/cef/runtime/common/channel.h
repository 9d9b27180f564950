#pragma once
// The connection between a browser and its render process: frames over a stream socket.
//
//   frame:  u32 payload length, one kind byte, the payload (little-endian numbers).
//   Payload fields are u32/i32 numbers and byte strings (u32 length, bytes); a process message
//   travels as its wire form (cef_wire.h), the whole payload.
//
// Anything else is refused: an unknown kind, a payload over kMaxFramePayload, fields that run past
// the payload or leave bytes over.

#include <cstdint>
#include <string>

namespace cefrt {

enum class FrameKind : uint8_t {
  kNavigate = 1,         // browser → renderer: url
  kResourceRequest,      // renderer → browser: id, url
  kResourceResponse,     // browser → renderer: id, status, status text, mime type, body
  kProcessMessage,       // both ways: the message's wire form
  kExecuteJavaScript,    // browser → renderer: code, script url, start line
  kLoadEnd,              // renderer → browser: the document's status
  kConsoleMessage,       // renderer → browser: level, message, source, line
};
constexpr uint8_t kLastFrameKind = static_cast<uint8_t>(FrameKind::kConsoleMessage);
// Big enough for any scene a page is sent, small enough that a corrupt length cannot exhaust memory.
constexpr uint32_t kMaxFramePayload = 1u << 30;

class FieldWriter {
 public:
  FieldWriter& U32(uint32_t v);
  FieldWriter& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  FieldWriter& Str(const std::string& s);
  std::string out;
};

// Every read fails (and keeps failing) once a field would run past the end.
class FieldReader {
 public:
  explicit FieldReader(const std::string& payload) : data_(payload) {}
  bool U32(uint32_t& v);
  bool I32(int32_t& v);
  bool Str(std::string& s);
  // True when every byte was read: a frame with bytes left over is malformed too.
  bool Done() const { return ok_ && at_ == data_.size(); }

 private:
  const std::string& data_;
  size_t at_ = 0;
  bool ok_ = true;
};

enum class ReadResult { kFrame, kEnd, kBroken };

// Writes one frame; false when the peer is gone. Never raises SIGPIPE.
bool WriteFrame(int fd, FrameKind kind, const std::string& payload);
// Reads one frame, waiting for it: kEnd when the connection ends (between frames or inside one, or
// with an error), kBroken for a frame header no peer of ours writes (unknown kind, oversize). The
// payload's fields are checked by their reader.
ReadResult ReadFrame(int fd, FrameKind& kind, std::string& payload);

}  // namespace cefrt
