#include "platform/cef/runtime/common/channel.h"

#include <algorithm>

#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>
#include <cstring>

namespace cefrt {

FieldWriter& FieldWriter::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return *this;
}

FieldWriter& FieldWriter::Str(const std::string& s) {
  U32(static_cast<uint32_t>(s.size()));
  out += s;
  return *this;
}

bool FieldReader::U32(uint32_t& v) {
  if (!ok_ || data_.size() - at_ < 4) return ok_ = false;
  v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data_[at_ + i]);
  at_ += 4;
  return true;
}

bool FieldReader::I32(int32_t& v) {
  uint32_t u;
  if (!U32(u)) return false;
  v = static_cast<int32_t>(u);
  return true;
}

bool FieldReader::Str(std::string& s) {
  uint32_t size;
  if (!U32(size)) return false;
  if (data_.size() - at_ < size) return ok_ = false;
  s.assign(data_, at_, size);
  at_ += size;
  return true;
}

namespace {

// Sends all of `iov`, advancing through it as the socket takes bytes.
bool SendAll(int fd, iovec* iov, int count) {
  while (count > 0) {
    msghdr msg{};
    msg.msg_iov = iov;
    msg.msg_iovlen = static_cast<size_t>(count);
    ssize_t n = sendmsg(fd, &msg, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    size_t left = static_cast<size_t>(n);
    while (count > 0 && left >= iov->iov_len) {
      left -= iov->iov_len;
      ++iov;
      --count;
    }
    if (count > 0) {
      iov->iov_base = static_cast<char*>(iov->iov_base) + left;
      iov->iov_len -= left;
    }
  }
  return true;
}

// 1: all read; 0: the connection ended (also part way, or with an error: a peer that dies with
// unread data gives a reset).
int RecvAll(int fd, char* data, size_t size) {
  size_t got = 0;
  while (got < size) {
    ssize_t n = recv(fd, data + got, size - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    got += static_cast<size_t>(n);
  }
  return 1;
}

}  // namespace

bool WriteFrame(int fd, FrameKind kind, const std::string& payload) {
  if (payload.size() > kMaxFramePayload) return false;
  FieldWriter header;
  header.U32(static_cast<uint32_t>(payload.size()));
  header.out.push_back(static_cast<char>(kind));
  iovec iov[2] = {{header.out.data(), header.out.size()}, {const_cast<char*>(payload.data()), payload.size()}};
  return SendAll(fd, iov, payload.empty() ? 1 : 2);
}

ReadResult ReadFrame(int fd, FrameKind& kind, std::string& payload) {
  char header[5];
  if (RecvAll(fd, header, sizeof header) != 1) return ReadResult::kEnd;
  uint32_t size = 0;
  for (int i = 3; i >= 0; --i) size = (size << 8) | static_cast<unsigned char>(header[i]);
  auto k = static_cast<uint8_t>(header[4]);
  if (size > kMaxFramePayload || k == 0 || k > kLastFrameKind) return ReadResult::kBroken;
  kind = static_cast<FrameKind>(k);
  // Room is made as the bytes arrive, not as the header claims: a broken or hostile peer that
  // announces a gigabyte and sends ten bytes costs ten bytes.
  constexpr size_t kChunk = 1 << 20;
  payload.clear();
  size_t got = 0;
  while (got < size) {
    const size_t chunk = std::min<size_t>(size - got, kChunk);
    if (payload.capacity() < got + chunk) payload.reserve(std::min<size_t>(size, std::max(got + chunk, 2 * payload.capacity())));
    payload.resize(got + chunk);
    if (RecvAll(fd, payload.data() + got, chunk) != 1) {
      payload.clear();
      return ReadResult::kEnd;
    }
    got += chunk;
  }
  return ReadResult::kFrame;
}

}  // namespace cefrt
