#pragma once
// A render process's life once the browser has connected: the page and its scripts, fetched
// through the browser, then browser messages and scripts from the browser, all on this thread (the
// render thread) until the browser ends the connection.

#include <string>

namespace cefrt {

// True when `fd` is an open socket: the end of the connection the browser handed over.
bool IsOpenChannel(int fd);
// Before OnWebKitInitialized: messages of this process's frames go over `fd`, and pages get a
// console that reports to the browser. `clientId` is the browser's id for this renderer.
void PrepareRenderer(int fd, const std::string& clientId);
// Runs until the connection ends or breaks; the process's exit code.
int RunRenderer(int fd);

}  // namespace cefrt
