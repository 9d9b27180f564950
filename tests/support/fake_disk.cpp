/*
 * Tools reach the in-memory files through handles that keep a reference to the disk, so the disk
 * must outlive them. Open hands out a File that works on existing bytes, while CreateTemp hands
 * out a Temp whose writer appends under a temporary name until Replace moves the bytes to the
 * target. Both charge growth to the free space through Take and keep the open counts, which
 * Replace consults before it renames. Links are resolved before a handle is made, so counts and
 * targets share the same names.
 */
#include "tests/support/fake_disk.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/dos/runtime_error.h"

namespace testing_support {

class FakeDisk::File : public dos::DiskFile {
 public:
  // The name must be declared before the reader, because the reader's initializer uses it. Open
  // checks that the file exists first, since at() throws for an unknown name.
  File(FakeDisk& disk, std::string name)
      : disk_(disk), name_(std::move(name)), reader_(dos::ByteReader::FromBytes(disk.files.at(name_), name_)) {
    ++disk_.openCount_[name_];
    ++disk_.openFiles_;
  }
  ~File() override { Close(); }

  dos::ByteReader& reader() override { return reader_; }

  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> dest) override {
    const Bytes& bytes = disk_.files.at(name_);
    // This test also keeps the subtraction below from wrapping. In a 10-byte file, a 4-byte read
    // at offset 8 returns 2.
    if (offset >= bytes.size()) return 0;
    std::size_t n = std::min(dest.size(), bytes.size() - static_cast<std::size_t>(offset));
    std::memcpy(dest.data(), bytes.data() + offset, n);
    return n;
  }

  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    Bytes& file = disk_.files.at(name_);
    const std::size_t end = static_cast<std::size_t>(offset) + bytes.size();
    // Only growth costs space: 4 bytes written at offset 8 of a 10-byte file take 2. Take comes
    // before the resize, so a full disk leaves the file unchanged. A gap before the offset is
    // filled with zeros and charged too.
    if (end > file.size()) {
      disk_.Take(end - file.size(), name_);
      file.resize(end);
    }
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
  }

  void Sync() override {}

  void Close() override {
    // The destructor calls Close again after a tool has done so; the flag makes the counts drop
    // once.
    if (closed_) return;
    closed_ = true;
    reader_.Close();
    --disk_.openCount_[name_];
    --disk_.openFiles_;
  }

 private:
  FakeDisk& disk_;
  std::string name_;
  dos::ByteReader reader_;
  bool closed_ = false;
};

class FakeDisk::Temp : public dos::TempFile {
 public:
  Temp(FakeDisk& disk, std::string target, std::string name)
      : disk_(disk), target_(std::move(target)), name_(std::move(name)) {
    disk_.files[name_].clear();  // a file left by a run that ended is taken over
    disk_.held_.insert(name_);
    ++disk_.openFiles_;
    dos::ByteSink sink;
    // The callbacks capture this object's address, so a Temp must not be moved after construction.
    sink.write = [this](std::span<const std::uint8_t> bytes) {
      disk_.Take(bytes.size(), name_);
      Bytes& file = disk_.files.at(name_);
      file.insert(file.end(), bytes.begin(), bytes.end());
    };
    sink.sync = [this] {
      if (disk_.flushFails) throw dos::RuntimeError(dos::kWriteError, name_);
    };
    writer_ = dos::ByteWriter::ToSink(std::move(sink), name_);
  }
  ~Temp() override { Remove(); }

  dos::ByteWriter& writer() override { return writer_; }

  // The flush and the checks come before any change to the target. If one of them throws, the
  // object still counts as unfinished and its destructor discards the temporary file.
  void Replace() override {
    writer_.Sync();
    // Windows refuses to rename onto a file that is open; a tool must have closed the font.
    if (disk_.replaceFails || disk_.openCount_[target_] > 0) throw dos::RuntimeError(dos::kAccessDenied, target_);
    writer_.Close();
    disk_.files[target_] = std::move(disk_.files.at(name_));
    disk_.files.erase(name_);
    Release();
  }

  void Remove() override {
    // After a Replace the name is no longer held and another Temp may own it, so a late Remove
    // must not erase it.
    if (done_) return;
    disk_.files.erase(name_);
    Release();
  }

 private:
  void Release() {
    done_ = true;
    disk_.held_.erase(name_);
    --disk_.openFiles_;
  }

  FakeDisk& disk_;
  std::string target_;
  std::string name_;
  dos::ByteWriter writer_ = dos::ByteWriter::ToMemory(nullptr);
  bool done_ = false;
};

void FakeDisk::Take(std::size_t bytes, const std::string& name) {
  if (!freeBytes) return;
  // A write that does not fit uses up what is left: with 10 bytes free, asking for 12 leaves 0, so
  // later growth fails as well.
  if (bytes > *freeBytes) {
    *freeBytes = 0;
    throw dos::RuntimeError(dos::kWriteError, name);
  }
  *freeBytes -= bytes;
}

dos::ByteReader FakeDisk::OpenForReading(const std::string& path) {
  const std::string name = ResolveLinks(path);
  // Refusals are looked up before the file itself, so a name can be refused whether or not it has
  // an entry in files. Errors carry the path as the caller gave it, not the resolved name.
  if (auto refused = unopenable.find(name); refused != unopenable.end()) {
    switch (refused->second) {
      case dos::OpenFailure::kNotFound: throw dos::RuntimeError(dos::kFileNotFound, path);
      case dos::OpenFailure::kPathNotFound: throw dos::RuntimeError(dos::kPathNotFound, path);
      case dos::OpenFailure::kInUse: throw dos::RuntimeError(dos::kSharingViolation, path);
      default: throw dos::RuntimeError(dos::kAccessDenied, path);
    }
  }
  if (notFiles.contains(name)) throw dos::RuntimeError(dos::kAccessDenied, path);
  if (!files.contains(name)) throw dos::RuntimeError(dos::kFileNotFound, path);
  return dos::ByteReader::FromBytes(files.at(name), path);
}

// Refusals are returned as null with the reason in `why`, which is left untouched on success.
std::unique_ptr<dos::DiskFile> FakeDisk::Open(const std::string& path, dos::OpenFailure& why) {
  const std::string name = ResolveLinks(path);
  if (auto refused = unopenable.find(name); refused != unopenable.end()) {
    why = refused->second;
    return nullptr;
  }
  if (notFiles.contains(name)) {
    why = dos::OpenFailure::kNotRegularFile;
    return nullptr;
  }
  if (!files.contains(name)) {
    why = dos::OpenFailure::kNotFound;
    return nullptr;
  }
  return std::make_unique<File>(*this, name);
}

std::unique_ptr<dos::TempFile> FakeDisk::CreateTemp(const std::string& target, const std::string& given) {
  const std::string tempName = given.empty() ? ResolveLinks(target) + ".tmp" : given;
  // A name held by a live Temp is refused here, while an existing file nobody holds is accepted
  // and emptied by the constructor.
  if (held_.contains(tempName)) throw dos::RuntimeError(dos::kSharingViolation, tempName);
  if (notFiles.contains(tempName) || links.contains(tempName) || tempName == ResolveLinks(target)) {
    throw dos::RuntimeError(dos::kAccessDenied, tempName);
  }
  return std::make_unique<Temp>(*this, ResolveLinks(target), tempName);
}

std::string FakeDisk::ResolveLinks(const std::string& path) {
  std::string name = path;
  // The limit ends a cycle such as a -> b -> a; the name reached after 40 hops is then returned
  // without an error.
  for (int hops = 0; hops < 40; ++hops) {
    auto link = links.find(name);
    if (link == links.end()) return name;
    name = link->second;
  }
  return name;
}

}  // namespace testing_support
