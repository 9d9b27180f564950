/*
 * Puts the disk interfaces on top of the real file classes, mostly by forwarding calls. An opened
 * file is held twice, once for positioned access and once for sequential reading, while a
 * temporary file wraps a ReplacingFile that is either put in place or discarded. Failures on
 * opening come back as a reason code instead of an exception.
 */
#include "platform/dos/disk.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/dos/runtime_error.h"

namespace dos {

namespace {

// Codes without a reason of their own, such as kReadError, become kOther.
OpenFailure FailureOf(const RuntimeError& e) {
  switch (e.code()) {
    case kFileNotFound: return OpenFailure::kNotFound;
    case kPathNotFound: return OpenFailure::kPathNotFound;
    case kAccessDenied: return OpenFailure::kAccessDenied;
    case kSharingViolation: return OpenFailure::kInUse;
    default: return OpenFailure::kOther;
  }
}

class RealFile : public DiskFile {
 public:
  RealFile(PatchFile patch, ByteReader reader) : patch_(std::move(patch)), reader_(std::move(reader)) {}

  ByteReader& reader() override { return reader_; }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> dest) override {
    return patch_.ReadAt(offset, dest);
  }
  void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override { patch_.WriteAt(offset, bytes); }
  void Sync() override { patch_.Sync(); }
  void Close() override {
    // The reader goes first because its close reports nothing: both are then closed even if the
    // patch file's close throws.
    reader_.Close();
    patch_.Close();
  }

 private:
  PatchFile patch_;
  ByteReader reader_;
};

class RealTempFile : public TempFile {
 public:
  RealTempFile(const std::string& target, const std::string& tempName) : file_(target, tempName) {}

  ByteWriter& writer() override { return file_.writer(); }
  void Replace() override { file_.Commit(); }
  void Remove() override { file_.Discard(); }

 private:
  ReplacingFile file_;
};

class RealDiskImpl : public Disk {
 public:
  ByteReader OpenForReading(const std::string& path) override { return ByteReader::Open(path); }

  std::unique_ptr<DiskFile> Open(const std::string& path, OpenFailure& why) override {
    std::optional<PatchFile> patch = PatchFile::TryOpen(path, &why);
    if (!patch) return nullptr;
    try {
      // The reader opens the path a second time, so it has its own position and buffer, which
      // ReadAt and WriteAt leave alone.
      return std::make_unique<RealFile>(std::move(*patch), ByteReader::Open(path));
    } catch (const RuntimeError& e) {
      why = FailureOf(e);
      return nullptr;
    }
  }

  std::unique_ptr<TempFile> CreateTemp(const std::string& target, const std::string& tempName) override {
    return std::make_unique<RealTempFile>(target, tempName);
  }

  std::string ResolveLinks(const std::string& path) override {
    std::string resolved = dos::ResolveLinks(path);
    // The resolved path comes back in native spelling even without a link. On POSIX "F\A.FNT"
    // resolves to "F/A.FNT", equal to its NativePath, so the caller gets "F\A.FNT" back.
    return resolved == NativePath(path) ? path : resolved;
  }

  bool SameFile(const std::string& a, const std::string& b) override {
    std::error_code ec;
    // Equal names match even when no such file exists; with `ec` an error in the comparison counts
    // as false instead of throwing.
    return a == b || std::filesystem::equivalent(NativePath(a), NativePath(b), ec);
  }
};

}  // namespace

Disk& RealDisk() {
  static RealDiskImpl disk;
  return disk;
}

}  // namespace dos
