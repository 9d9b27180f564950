/*
 * Provides the desktop services for POSIX systems: debug lines, messages, the temporary folder,
 * process facts and large buffers. Texts stay UTF-8 throughout, so the process facts are passed on
 * unconverted. A buffer carries its own way of being freed, chosen when it is allocated.
 */
#include <sys/mman.h>
#include <syslog.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/desktop/desktop.h"
#include "platform/desktop/desktop_native.h"
#include "platform/os/os.h"

namespace desktop {

void WriteDebugOutput(const std::string& line) {
  // A set variable replaces the system log entirely: if the file cannot be opened, the line is
  // dropped.
  if (const char* file = std::getenv("MORVIA_DEBUG_OUTPUT"); file && *file) {
    if (std::FILE* f = std::fopen(file, "a")) {
      std::fprintf(f, "%s\n", line.c_str());
      std::fclose(f);
    }
    return;
  }
  // The line goes in as an argument, so a percent sign in it is not read as a format.
  syslog(LOG_USER | LOG_DEBUG, "%s", line.c_str());
}

void WriteMessageBox(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

std::string TempFolder() {
  for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
    if (const char* value = std::getenv(name); value && *value) {
      std::string folder = value;
      if (folder.back() != '/') folder.push_back('/');
      return folder;
    }
  }
  return "/tmp/";
}

std::string OwnExecutableFolder() { return os::ExecutableFolder(); }

std::vector<std::string> OwnProcessArguments() { return os::ProcessArguments(); }

void BufferRelease::operator()(std::uint8_t* p) const {
  // A mapped size above 0 marks memory from mmap and is also the length to unmap.
  if (mapped > 0) {
    ::munmap(p, mapped);
  } else {
    delete[] p;
  }
}

Buffer AllocateBuffer(std::size_t size) {
  // Huge pages, backed before they are filled.
  constexpr std::size_t kLarge = 2u << 20;
  if (size >= kLarge) {
    // Rounds up to whole 2 MiB steps: 3 MiB becomes 4 MiB.
    const std::size_t mapped = (size + kLarge - 1) / kLarge * kLarge;
    void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) {
      ::madvise(p, mapped, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
      ::madvise(p, mapped, MADV_POPULATE_WRITE);  // older kernels refuse it; the pages then come on use
#endif
      return Buffer(static_cast<std::uint8_t*>(p), BufferRelease{mapped});
    }
  }
  // Also reached when mapping fails. A size of 0 still gets one byte.
  return Buffer(new std::uint8_t[size == 0 ? 1 : size], BufferRelease{});
}

}  // namespace desktop
