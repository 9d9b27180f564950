#pragma once
// What the portable file layer asks of each platform file (file_io-posix.cpp, file_io-win32.cpp).

#include <cstdint>
#include <cstdio>
#include <string>

namespace dos {

std::FILE* OpenNativeFile(const std::string& path, bool forWriting, const std::string& reportName);
void SyncNativeFile(std::FILE* file, const std::string& name);
// Moves `file` to `offset` bytes from its start; false when it cannot (a pipe).
bool SeekNativeFile(std::FILE* file, std::uint64_t offset);
// Asks the system to start writing `length` bytes from `offset` to the disk; only a hint.
void StartWriteback(std::FILE* file, std::uint64_t offset, std::uint64_t length);

// What lies at a replace's target.
enum class TargetKind { kMissing, kRegular, kDevice, kFolder };
TargetKind KindOfTarget(const std::string& path);
// Creates or takes over `temp` and holds it exclusively; throws RuntimeError naming `temp`
// (kSharingViolation when another run holds it). `target` is the file it will replace: a temporary
// name that is the target itself is refused. `held` gets the file's descriptor (handle on Windows).
std::FILE* CreateHeldFile(const std::string& temp, const std::string& target, std::intptr_t* held);
// Gives the held temporary file the target's permissions and owner and renames it onto the
// target, while it is still held. Throws RuntimeError naming `reportName`.
void RenameHeldFile(std::intptr_t held, const std::string& temp, const std::string& target,
                    const std::string& reportName);
// Removes the held temporary file, before it is closed.
void RemoveHeldFile(std::intptr_t held, const std::string& temp);

}  // namespace dos
