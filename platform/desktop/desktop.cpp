/*
 * Answers from a replacement when one is set and from the platform otherwise. A hook takes the
 * line or text in place of the platform writer, and an adopted identity replaces the process's own
 * folder and arguments. The two hooks share one mutex, and the identity has its own.
 */
#include "platform/desktop/desktop.h"
#include "platform/desktop/desktop_native.h"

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
    // The hook runs with the lock held, so it must not call these functions or the setters itself:
    // the mutex is not recursive. The inner block ends before the platform write, which runs
    // unlocked.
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

namespace {
struct ProgramIdentity {
  std::mutex mutex;
  // Tells an adopted program without arguments from no adoption at all, which an empty vector
  // could not.
  bool set = false;
  std::string folder;
  std::vector<std::string> arguments;
};
ProgramIdentity& Identity() {
  static ProgramIdentity* identity = new ProgramIdentity();  // lives until the process ends
  return *identity;
}
}  // namespace

void UseProgramIdentity(const std::string& executable, std::vector<std::string> arguments) {
  ProgramIdentity& identity = Identity();
  std::lock_guard<std::mutex> lock(identity.mutex);
  identity.set = true;
  // "/opt/app/tool" gives "/opt/app/". A bare "tool" has no separator: npos + 1 wraps to 0, the
  // folder comes out empty and the process's own is used.
  identity.folder = executable.substr(0, executable.find_last_of("/\\") + 1);
  if (identity.folder.empty()) identity.folder = OwnExecutableFolder();
  identity.arguments = std::move(arguments);
}

std::string ExecutableFolder() {
  ProgramIdentity& identity = Identity();
  std::lock_guard<std::mutex> lock(identity.mutex);
  return identity.set ? identity.folder : OwnExecutableFolder();
}

std::vector<std::string> ProcessArguments() {
  ProgramIdentity& identity = Identity();
  std::lock_guard<std::mutex> lock(identity.mutex);
  return identity.set ? identity.arguments : OwnProcessArguments();
}

}  // namespace desktop
