#pragma once
// What the desktop platform provides to the web host: the debugger output line, a modal message
// box, the folders and arguments of the running process, and memory for large buffers.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace desktop {

// One line to the debugger output: OutputDebugString on Windows. Elsewhere users do not see it:
// it is appended to the file named by MORVIA_DEBUG_OUTPUT when that is set, and otherwise goes to
// the system log at debug level.
void DebugOutput(const std::string& line);

// A modal message box with an OK button, centred on the screen (Windows). Elsewhere the text goes to
// stderr: it never blocks a process that has no display.
void ShowMessageBox(const std::string& text);

// Tests see what would be written: a hook receives every line and text instead (empty: none).
using TextHook = std::function<void(const std::string&)>;
void SetDebugOutputHook(TextHook hook);
void SetMessageBoxHook(TextHook hook);

// The system's temporary folder in its long form, ending with a separator; empty when the system
// reports none.
std::string TempFolder();
// The folder of this process's executable, ending with a separator.
std::string ExecutableFolder();
// The process's command-line arguments, without the program.
std::vector<std::string> ProcessArguments();

// A program that runs inside another program's process (the sub-process module in the browser
// engine's web process) is still itself: from now on ExecutableFolder answers with the folder of
// `executable` and ProcessArguments with `arguments`.
void UseProgramIdentity(const std::string& executable, std::vector<std::string> arguments);

// Memory for `size` bytes about to be written in full (not initialised). Buffers of 2 MB and more
// come from the system directly, as huge pages where it offers them, backed at once: touching fresh
// memory page by page costs more than filling it.
struct BufferRelease {
  std::size_t mapped = 0;  // 0: from new[]
  void operator()(std::uint8_t* p) const;
};
using Buffer = std::unique_ptr<std::uint8_t[], BufferRelease>;
Buffer AllocateBuffer(std::size_t size);

}  // namespace desktop
