#include "platform/desktop/desktop.h"

#include <mutex>

namespace desktop {

// The platform files write for real.
void WriteDebugOutput(const std::string& line);
void WriteMessageBox(const std::string& text);

namespace {
std::mutex hookMutex;
TextHook debugHook;
TextHook messageHook;
}  // namespace

void SetDebugOutputHook(TextHook hook) {
  std::lock_guard lock(hookMutex);
  debugHook = std::move(hook);
}

void SetMessageBoxHook(TextHook hook) {
  std::lock_guard lock(hookMutex);
  messageHook = std::move(hook);
}

void DebugOutput(const std::string& line) {
  {
    std::lock_guard lock(hookMutex);
    if (debugHook) return debugHook(line);
  }
  WriteDebugOutput(line);
}

void ShowMessageBox(const std::string& text) {
  {
    std::lock_guard lock(hookMutex);
    if (messageHook) return messageHook(text);
  }
  WriteMessageBox(text);
}

}  // namespace desktop
