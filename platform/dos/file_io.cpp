/*
 * Buffers file input and output by hand over unbuffered C streams, with memory standing in for a
 * file where no stream is given. Readers refill one block at a time, and text reading works
 * directly on that block, cutting lines at LF and ending the text at Ctrl-Z. Writers collect bytes
 * and pass them to a stream or a sink when the buffer fills or is flushed. A replacing file joins
 * a writer to a held temporary file: the data is synced, the file renamed over its target, and
 * only then closed.
 */
#include "platform/dos/file_io.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/dos/file_io_native.h"
#include "platform/dos/runtime_error.h"

namespace dos {

namespace {
constexpr std::size_t kReadBlock = 1 << 16;
}

// ---- ByteReader ----

ByteReader::ByteReader(std::FILE* file, std::string name, std::vector<std::uint8_t> data)
    : file_(file), name_(std::move(name)), data_(std::move(data)) {
  pos_ = data_.data();
  // With a file, data_ is an empty block still to be filled; without one it already holds the
  // whole content.
  end_ = file_ ? pos_ : pos_ + data_.size();
}

ByteReader ByteReader::Open(const std::string& path) {
  std::FILE* file = OpenNativeFile(path, false, path);
  std::setvbuf(file, nullptr, _IONBF, 0);  // we buffer ourselves
  return ByteReader(file, path, std::vector<std::uint8_t>(kReadBlock));
}

ByteReader ByteReader::FromBytes(std::vector<std::uint8_t> bytes, std::string name) {
  return ByteReader(nullptr, std::move(name), std::move(bytes));
}

ByteReader::ByteReader(ByteReader&& other) noexcept { *this = std::move(other); }

ByteReader& ByteReader::operator=(ByteReader&& other) noexcept {
  if (this == &other) return *this;
  Close();
  // Positions are carried over as offsets and rebuilt on the vector this object now owns.
  std::ptrdiff_t pos = other.pos_ - other.data_.data();
  std::ptrdiff_t end = other.end_ - other.data_.data();
  file_ = std::exchange(other.file_, nullptr);
  name_ = std::move(other.name_);
  data_ = std::move(other.data_);
  pos_ = data_.data() + pos;
  end_ = data_.data() + end;
  consumedBefore_ = other.consumedBefore_;
  other.pos_ = other.end_ = nullptr;
  return *this;
}

ByteReader::~ByteReader() { Close(); }

void ByteReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool ByteReader::Refill() {
  if (!file_) return false;
  // consumedBefore_ is the file offset of data_[0], so the old block's length is added before the
  // block is overwritten. At the end of the file the block becomes empty, and further calls add 0.
  consumedBefore_ += static_cast<std::uint64_t>(end_ - data_.data());
  std::size_t n = std::fread(data_.data(), 1, data_.size(), file_);
  if (n == 0 && std::ferror(file_)) throw RuntimeError(kReadError, name_);
  pos_ = data_.data();
  end_ = pos_ + n;
  return n > 0;
}

std::size_t ByteReader::Read(std::uint8_t* dest, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    // A short count means the end of the data; a failing read throws from Refill instead.
    if (pos_ == end_ && !Refill()) break;
    std::size_t n = std::min(count - done, static_cast<std::size_t>(end_ - pos_));
    std::memcpy(dest + done, pos_, n);
    pos_ += n;
    done += n;
  }
  return done;
}

bool ByteReader::CanSeek() {
  // Seeking to where the system already stands tests the stream without moving it. With 65536
  // bytes consumed before a full block, that is offset 131072.
  if (!file_) return true;
  // The system's file position is where the buffered bytes end.
  return SeekNativeFile(file_, consumedBefore_ + static_cast<std::uint64_t>(end_ - data_.data()));
}

void ByteReader::Seek(std::uint64_t position) {
  const std::uint64_t buffered = static_cast<std::uint64_t>(end_ - data_.data());
  // A target inside the block, its end included, needs no system call and works even on a pipe.
  // With consumedBefore_ at 65536 and a full block, position 70000 becomes index 4464.
  if (position >= consumedBefore_ && position <= consumedBefore_ + buffered) {
    pos_ = data_.data() + (position - consumedBefore_);
    return;
  }
  // Memory has nothing beyond its block, so a position past the end stops at the end.
  if (!file_) {
    pos_ = end_;
    return;
  }
  if (!SeekNativeFile(file_, position)) throw RuntimeError(kReadError, name_);
  consumedBefore_ = position;
  // The block is emptied, so the next read refills from the new position.
  pos_ = end_ = data_.data();
}

// ---- TextReader ----

bool TextReader::AtEnd() {
  if (ctrlZ_) return true;
  auto avail = reader_.Peek();
  if (avail.empty()) return true;
  // Ctrl-Z (0x1A) ends a DOS text. It is only peeked at and stays unread; ctrlZ_ remembers it.
  if (avail[0] == 0x1A) ctrlZ_ = true;
  return ctrlZ_;
}

// Gathers a line across as many blocks as it spans. Characters past maxLength are consumed but
// dropped, so the next call starts on the next line. A last line without LF still counts as a
// line.
bool TextReader::ReadLine(std::string& line, std::size_t maxLength) {
  line.clear();
  if (AtEnd()) return false;
  bool pendingCr = false;  // a CR kept back until we know whether LF follows
  for (;;) {
    auto avail = reader_.Peek();
    if (avail.empty()) break;
    const std::uint8_t* begin = avail.data();
    std::size_t n = avail.size();
    const void* lf = std::memchr(begin, '\n', n);
    // Only a Ctrl-Z before the LF matters to this line; one after it is met by a later call.
    const void* eof = std::memchr(begin, 0x1A, lf ? static_cast<const std::uint8_t*>(lf) - begin : n);
    std::size_t take;
    bool lineEnds = false;
    if (eof) {
      take = static_cast<const std::uint8_t*>(eof) - begin;
      ctrlZ_ = true;
      lineEnds = true;
    } else if (lf) {
      take = static_cast<const std::uint8_t*>(lf) - begin;
      lineEnds = true;
    } else {
      take = n;
    }
    if (take > 0) {
      // More bytes followed the CR, so it was part of the text. "ab\r" at a block's end and "\n"
      // in the next give "ab", whereas "ab\r" and "cd\n" give "ab\rcd".
      if (pendingCr && line.size() < maxLength) line.push_back('\r');
      pendingCr = begin[take - 1] == '\r';
      std::size_t keep = take - (pendingCr ? 1 : 0);
      if (line.size() < maxLength) {
        line.append(reinterpret_cast<const char*>(begin), std::min(keep, maxLength - line.size()));
      }
    }
    // The LF is consumed with its line; a Ctrl-Z is left in place.
    reader_.Consume(take + (lf && !eof ? 1 : 0));
    if (lineEnds) break;
  }
  return true;
}

// The view points into the read block or into spill_, so it holds only until the next read from
// this reader.
bool TextReader::ReadLineView(std::string_view& line, std::size_t maxLength) {
  if (AtEnd()) {
    line = {};
    return false;
  }
  // Most lines lie whole in the read buffer: hand out a view of them there.
  auto avail = reader_.Peek();
  const std::uint8_t* begin = avail.data();
  const auto* lf = static_cast<const std::uint8_t*>(std::memchr(begin, '\n', avail.size()));
  if (lf && !std::memchr(begin, 0x1A, static_cast<std::size_t>(lf - begin))) {
    std::size_t length = static_cast<std::size_t>(lf - begin);
    reader_.Consume(length + 1);
    if (length > 0 && begin[length - 1] == '\r') --length;
    line = {reinterpret_cast<const char*>(begin), std::min(length, maxLength)};
    return true;
  }
  // The line crosses a block's end, meets Ctrl-Z or lacks an LF: it is put together in spill_.
  ReadLine(spill_, maxLength);
  line = spill_;
  return true;
}

// ---- ByteWriter ----

ByteWriter::ByteWriter(std::FILE* file, ByteSink sink, std::string name)
    : file_(file), sink_(std::move(sink)), name_(std::move(name)), buffer_(kBufferSize) {}

ByteWriter ByteWriter::Create(const std::string& path, const std::string& reportName) {
  const std::string& report = reportName.empty() ? path : reportName;
  std::FILE* file = OpenNativeFile(path, true, report);
  std::setvbuf(file, nullptr, _IONBF, 0);
  return ByteWriter(file, {}, report);
}

ByteWriter ByteWriter::ToMemory(std::vector<std::uint8_t>* out, std::string name) {
  ByteSink sink;
  // A null `out` leaves the sink empty, and Drain then throws the bytes away.
  if (out)
    sink.write = [out](std::span<const std::uint8_t> bytes) { out->insert(out->end(), bytes.begin(), bytes.end()); };
  return ByteWriter(nullptr, std::move(sink), std::move(name));
}

ByteWriter ByteWriter::ToSink(ByteSink sink, std::string name) {
  return ByteWriter(nullptr, std::move(sink), std::move(name));
}

ByteWriter::ByteWriter(ByteWriter&& other) noexcept { *this = std::move(other); }

ByteWriter& ByteWriter::operator=(ByteWriter&& other) noexcept {
  if (this == &other) return *this;
  // The stream being replaced is closed without draining, so its buffered bytes are lost.
  // ReplacingFile::Discard relies on this.
  if (file_) std::fclose(file_);
  file_ = std::exchange(other.file_, nullptr);
  sink_ = std::exchange(other.sink_, {});
  name_ = std::move(other.name_);
  buffer_ = std::move(other.buffer_);
  used_ = std::exchange(other.used_, 0);
  written_ = std::exchange(other.written_, 0);
  writebackFrom_ = std::exchange(other.writebackFrom_, 0);
  return *this;
}

ByteWriter::~ByteWriter() {
  // A writer that was never closed is being abandoned (an error is on its way up): its
  // buffered bytes are dropped with it.
  if (file_) std::fclose(file_);
}

void ByteWriter::Drain() {
  if (used_ == 0) return;
  if (!file_) {
    if (sink_.write) sink_.write(std::span(buffer_.data(), used_));
  } else {
    if (std::fwrite(buffer_.data(), 1, used_, file_) != used_) throw RuntimeError(kWriteError, name_);
    written_ += used_;
    // Large files are handed to the disk as they grow, so that a final Sync() finds little left
    // to wait for.
    if (written_ - writebackFrom_ >= kWritebackChunk) {
      StartWriteback(file_, writebackFrom_, written_ - writebackFrom_);
      writebackFrom_ = written_;
    }
  }
  // Reached only when the write did not throw.
  used_ = 0;
}

void ByteWriter::WriteLarge(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    // A full buffer is drained only when more bytes arrive, so the last piece stays buffered until
    // a later write, Flush or Close.
    if (used_ == kBufferSize) Drain();
    std::size_t n = std::min(bytes.size(), kBufferSize - used_);
    std::memcpy(buffer_.data() + used_, bytes.data(), n);
    used_ += n;
    bytes = bytes.subspan(n);
  }
}

void ByteWriter::Flush() {
  Drain();
  if (file_ && std::fflush(file_) != 0) throw RuntimeError(kWriteError, name_);
}

void ByteWriter::Sync() {
  Flush();
  if (file_) {
    SyncNativeFile(file_, name_);
  } else if (sink_.sync) {
    sink_.sync();
  }
}

void ByteWriter::Close() {
  Flush();
  if (file_) {
    // Given up before fclose, so that a failing close is not repeated by the destructor.
    std::FILE* file = std::exchange(file_, nullptr);
    if (std::fclose(file) != 0) throw RuntimeError(kWriteError, name_);
  }
}

// ---- ReplacingFile ----

ReplacingFile::ReplacingFile(const std::string& target, const std::string& tempName)
    : target_(target), writer_(ByteWriter::ToMemory(nullptr)) {
  // A user who named the temporary file knows it by that name; otherwise reports name the target.
  const std::string& report = tempName.empty() ? target : tempName;
  // What the name leads to decides first: a link the system resolves by magic (a process's own
  // streams) has no path to rename onto, yet opens as what it stands for.
  switch (KindOfTarget(target)) {
    case TargetKind::kFolder: throw RuntimeError(kAccessDenied, target);
    case TargetKind::kDevice: {
      // Renaming over a device would replace it for every program on the machine: it is written.
      direct_ = true;
      temp_ = target;
      std::FILE* file = OpenNativeFile(target, true, target);
      std::setvbuf(file, nullptr, _IONBF, 0);
      writer_ = ByteWriter(file, {}, target);
      return;
    }
    case TargetKind::kMissing:
    case TargetKind::kRegular: break;
  }
  // Renaming onto the link itself would replace the link; the file it leads to is replaced
  // instead. The default temporary name is built from that path, which puts it in the same folder,
  // as a rename needs both names on one file system.
  resolved_ = ResolveLinks(target);
  temp_ = tempName.empty() ? resolved_ + ".tmp" : tempName;
  std::FILE* file = nullptr;
  try {
    file = CreateHeldFile(temp_, resolved_, &held_);
  } catch (const RuntimeError& e) {
    // CreateHeldFile names temp_ in its error; a user who gave no temporary name gets the target's
    // name instead.
    throw RuntimeError(e.code(), report);
  }
  std::setvbuf(file, nullptr, _IONBF, 0);
  writer_ = ByteWriter(file, {}, report);
}

ReplacingFile::~ReplacingFile() {
  try {
    Discard();
  } catch (...) {
    // Leaving: a temporary file that cannot be removed is taken over by the next run.
  }
}

void ReplacingFile::Discard() {
  if (done_) return;
  // Set first, so the destructor does not try again if the removal throws.
  done_ = true;
  if (!direct_) RemoveHeldFile(held_, temp_);
  writer_ = ByteWriter::ToMemory(nullptr);  // closes the file; its buffered bytes are dropped
}

void ReplacingFile::Commit() {
  // The data must be on the disk before the rename, or a power cut could leave the target's name
  // on an incomplete file. The rename needs held_, which the writer's stream owns, so the close
  // comes last. If the sync or rename throws, done_ is still false and the destructor removes the
  // temporary file.
  writer_.Sync();
  if (!direct_) RenameHeldFile(held_, temp_, resolved_, target_);
  done_ = true;
  writer_.Close();
}

}  // namespace dos
