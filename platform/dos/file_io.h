#pragma once
// Buffered file access for the font tools. The tools read and write "one byte at a time, in file
// order"; these classes keep that access pattern in the code while the disk sees large blocks.
// Every failure throws RuntimeError naming the file, with the DOS error number.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// The path as the operating system wants it: on POSIX a "\" separator becomes "/".
std::string NativePath(std::string_view path);

class ByteReader {
 public:
  // Opens a file for reading. Throws RuntimeError 2, 3 or 5 (naming `path`) when it cannot.
  static ByteReader Open(const std::string& path);
  // A reader over bytes in memory, for tests and for data already loaded.
  static ByteReader FromBytes(std::vector<std::uint8_t> bytes, std::string name = "<memory>");

  ByteReader(ByteReader&&) noexcept;
  ByteReader& operator=(ByteReader&&) noexcept;
  ~ByteReader();

  // Next byte; false at the end of the file.
  bool ReadByte(std::uint8_t& byte) {
    if (pos_ == end_ && !Refill()) return false;
    byte = *pos_++;
    return true;
  }
  // Up to `count` bytes; returns how many were read (fewer only at the end of the file).
  std::size_t Read(std::uint8_t* dest, std::size_t count);
  bool AtEnd() { return pos_ == end_ && !Refill(); }
  // The bytes buffered and not yet read (refilled when empty; empty only at the end).
  std::span<const std::uint8_t> Peek() {
    if (pos_ == end_) Refill();
    return {pos_, end_};
  }
  void Consume(std::size_t count) { pos_ += count; }
  std::uint64_t position() const { return consumedBefore_ + static_cast<std::uint64_t>(pos_ - data_.data()); }
  // True when Seek can go back: a file on disk or bytes in memory, not a pipe.
  bool CanSeek();
  // Continues reading at `position` (past the end: at the end). Within the buffered bytes no data
  // is read again. Only where CanSeek(); a failing seek throws RuntimeError.
  void Seek(std::uint64_t position);
  const std::string& name() const { return name_; }
  void Close();

 private:
  ByteReader(std::FILE* file, std::string name, std::vector<std::uint8_t> data);
  bool Refill();

  std::FILE* file_ = nullptr;
  std::string name_;
  std::vector<std::uint8_t> data_;
  const std::uint8_t* pos_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  std::uint64_t consumedBefore_ = 0;
};

// Reads text lines the way the DOS tools do: a line ends at LF or CR LF, and a Ctrl-Z (0x1A)
// ends the text file.
class TextReader {
 public:
  explicit TextReader(ByteReader reader) : reader_(std::move(reader)) {}
  // Reads the next line and keeps its first maxLength characters; the rest of it is skipped.
  // Returns false, with an empty line, when no line is left.
  bool ReadLine(std::string& line, std::size_t maxLength = std::string::npos);
  // The same, with the line as a view that stays valid until the next read.
  bool ReadLineView(std::string_view& line, std::size_t maxLength = std::string::npos);
  // True when no further line can be read.
  bool AtEnd();
  const std::string& name() const { return reader_.name(); }

 private:
  ByteReader reader_;
  bool ctrlZ_ = false;
  std::string spill_;  // a line that did not lie whole in the read buffer
};

// Where a writer's bytes go when they go to no file: `write` takes each block the writer hands
// on, `sync` is what Sync() asks of it once everything is handed on. Either may throw RuntimeError
// (a full disk, a failing flush); an empty one does nothing.
struct ByteSink {
  std::function<void(std::span<const std::uint8_t>)> write;
  std::function<void()> sync;
};

class ByteWriter {
 public:
  // Creates (or truncates) a file. Throws RuntimeError naming `reportName` (the path when empty).
  static ByteWriter Create(const std::string& path, const std::string& reportName = {});
  // A writer that appends to a vector (none: the bytes are dropped), for tests and for data
  // assembled in memory.
  static ByteWriter ToMemory(std::vector<std::uint8_t>* out, std::string name = "<memory>");
  // A writer that hands its bytes to `sink`.
  static ByteWriter ToSink(ByteSink sink, std::string name);

  ByteWriter(ByteWriter&&) noexcept;
  ByteWriter& operator=(ByteWriter&&) noexcept;
  ~ByteWriter();

  void WriteByte(std::uint8_t byte) {
    if (used_ == kBufferSize) Drain();
    buffer_[used_++] = byte;
  }
  void Write(std::span<const std::uint8_t> bytes) {
    if (bytes.size() <= kBufferSize - used_) {
      if (!bytes.empty()) std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
    } else {
      WriteLarge(bytes);
    }
  }
  void Write(std::string_view text) {
    Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  // Hands the buffered bytes to the operating system.
  void Flush();
  // Flush, and make the data durable on disk.
  void Sync();
  // Flush and close; a failure throws RuntimeError 101.
  void Close();
  const std::string& name() const { return name_; }

 private:
  static constexpr std::size_t kBufferSize = 1 << 16;
  friend class ReplacingFile;
  ByteWriter(std::FILE* file, ByteSink sink, std::string name);
  void Drain();
  void WriteLarge(std::span<const std::uint8_t> bytes);

  std::FILE* file_ = nullptr;
  ByteSink sink_;  // used when there is no file
  std::string name_;
  static constexpr std::uint64_t kWritebackChunk = 4 << 20;
  std::vector<std::uint8_t> buffer_;  // kBufferSize bytes, the first used_ of them filled
  std::size_t used_ = 0;
  std::uint64_t written_ = 0;        // bytes handed to the file so far
  std::uint64_t writebackFrom_ = 0;  // where the disk has not yet been asked to write
};

// A file written under a temporary name beside its target and put in the target's place, in one
// atomic step, only by Commit(). Until then an existing target stays untouched.
//
// - The temporary name is `tempName` when one is given, otherwise the target's name + ".tmp". This
//   run holds the temporary file exclusively (a lock) from its creation until it is committed or
//   removed. When another run holds it, the constructor throws RuntimeError kSharingViolation and
//   touches nothing; a file of that name left by a run that ended is taken over (emptied). A
//   temporary name that is not a regular file (a link, a folder, a device), or that is the target
//   itself, is refused with RuntimeError kAccessDenied.
// - A replace keeps what the user set on the target: a symbolic link is followed (its final target
//   is replaced, the link stays), and the permission bits, owner and group stay (owner and group
//   where the process may set them). A hard link to the target is not kept: the rename gives the
//   name a new file.
// - Nothing that is not a regular file is renamed over: a device or a FIFO at the target is written
//   directly (no temporary file); a folder is refused with RuntimeError kAccessDenied.
// - Without a commit (an error on its way up, Discard(), or an interrupt, termination or hang-up
//   of the process) the temporary file is removed.
class ReplacingFile {
 public:
  explicit ReplacingFile(const std::string& target, const std::string& tempName = {});
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  ByteWriter& writer() { return writer_; }
  // The name the data goes to until the commit (the target itself when it is written directly).
  const std::string& tempName() const { return temp_; }
  // Makes the data durable and puts it in the target's place.
  void Commit();
  // Removes the temporary file now.
  void Discard();

 private:
  std::string target_;    // as named: reports name it
  std::string resolved_;  // what a rename replaces: the target with its links followed
  std::string temp_;
  ByteWriter writer_;
  std::intptr_t held_ = -1;  // the temporary file's own descriptor (a handle on Windows), holding the lock
  bool direct_ = false;      // a device or FIFO target, written in place
  bool done_ = false;
};

// The path a replace of `path` renames onto: `path` with every symbolic link along its last
// component followed (a link's relative target counts from the link's folder). A path that is no
// link, or does not exist, comes back as it is.
std::string ResolveLinks(const std::string& path);

}  // namespace dos
