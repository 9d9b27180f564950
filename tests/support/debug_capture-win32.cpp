#include <windows.h>

#include <stdexcept>

#include "tests/support/debug_capture.h"

namespace testing_support {

namespace {
// The layout of the shared buffer: the writer's process id, then its text, NUL-terminated.
constexpr DWORD kBufferSize = 4096;

// The channel carries the system code page; tests compare UTF-8.
std::string Utf8FromAnsi(const char* text, std::size_t size) {
  if (size == 0) return {};
  int wideSize = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(size), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(size), wide.data(), wideSize);
  int utf8Size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideSize, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(utf8Size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideSize, utf8.data(), utf8Size, nullptr, nullptr);
  return utf8;
}
}  // namespace

DebugOutputCapture::DebugOutputCapture() {
  bufferReady_ = CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_BUFFER_READY");
  dataReady_ = CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_DATA_READY");
  mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBufferSize, L"DBWIN_BUFFER");
  if (!bufferReady_ || !dataReady_ || !mapping_) throw std::runtime_error("cannot set up the debug output channel");
  view_ = static_cast<const char*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, kBufferSize));
  if (!view_) throw std::runtime_error("cannot map the debug output buffer");
  thread_ = std::thread([this] { Collect(); });
}

DebugOutputCapture::~DebugOutputCapture() {
  stop_ = true;
  thread_.join();
  UnmapViewOfFile(view_);
  CloseHandle(mapping_);
  CloseHandle(dataReady_);
  CloseHandle(bufferReady_);
}

void DebugOutputCapture::Collect() {
  SetEvent(bufferReady_);
  for (;;) {
    DWORD waited = WaitForSingleObject(dataReady_, 20);
    if (waited == WAIT_OBJECT_0) {
      std::string text =
          Utf8FromAnsi(view_ + sizeof(DWORD), strnlen(view_ + sizeof(DWORD), kBufferSize - sizeof(DWORD)));
      {
        std::lock_guard lock(mutex_);
        lines_ += text + "\n";
      }
      SetEvent(bufferReady_);
    } else {
      ++idle_;
      if (stop_) return;
    }
  }
}

std::string DebugOutputCapture::Lines() {
  // A text the writer handed over just before it ended may still be on its way to the thread:
  // once a whole wait has begun and ended idle after this call, nothing is pending.
  const unsigned start = idle_;
  while (idle_ < start + 2) Sleep(5);
  std::lock_guard lock(mutex_);
  return lines_;
}

}  // namespace testing_support
