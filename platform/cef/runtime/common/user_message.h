#pragma once
// What travels between a browser's view and its page in the web engine's user messages: process
// messages in their wire form, and the lines of a page's console.

#include <cstdint>
#include <string>

#include "platform/cef/cef_process_message.h"

typedef struct _WebKitUserMessage WebKitUserMessage;

namespace cefrt {

constexpr const char* kProcessMessageName = "cef.message";
constexpr const char* kConsoleMessageName = "cef.console";
// The browser's first message to a page: the read end of a pipe whose write end only the browser
// process holds. The web process ends the moment it breaks, so that no web process outlives the
// browser, not even one whose page is stuck in an endless script.
constexpr const char* kLifelineMessageName = "cef.lifeline";
// Wire forms above this size travel in a memfd passed along with the message, not copied into it.
constexpr size_t kMemfdThreshold = 64 * 1024;

// A page's frame as its web process knows it. The web process says it once, when the frame gets a
// document, before any of the frame's scripts run; each process message of the frame then names the
// frame alone (its id after the message's name: "cef.message:4-7"), so messages carry nothing more.
struct FrameInfo {
  std::string frameId;
  std::string url;
  std::string origin;  // its document's ("app://ui"; "null" for an opaque one)
  bool isMain = false;
};
constexpr const char* kFrameMessageName = "cef.frame";
WebKitUserMessage* PackFrameInfo(const FrameInfo& frame);
bool UnpackFrameInfo(WebKitUserMessage* message, FrameInfo& frame);

// A frame's word, just before it opens a dialog of `kind` ("alert", "confirm", "prompt", "print"):
// the engine does not say which frame a dialog is for, so the browser takes the last such word to
// name it. Every frame says it (the runtime's own script in the frame wraps those functions); a
// dialog without a word before it is taken as a foreign frame's. "end KIND" withdraws the frame's
// word once its alert, confirm or prompt has returned.
constexpr const char* kDialogNoteName = "cef.dialog";
WebKitUserMessage* PackDialogNote(const std::string& frameId, const std::string& kind);
bool UnpackDialogNote(WebKitUserMessage* message, std::string& frameId, std::string& kind);

// A new (floating) user message carrying a process message in its wire form (a large one written
// straight into the memfd), naming the frame that sent it when `frameId` is given; null when it
// cannot be written or no memfd can be made.
WebKitUserMessage* PackProcessMessage(const std::string& wire, const std::string& frameId = "");
WebKitUserMessage* PackProcessMessage(CefProcessMessage* message, const std::string& frameId = "");
// Whether a user message carries a process message (with a frame's id or without).
bool IsProcessMessage(WebKitUserMessage* message);
// The process message a user message carries, decoded where it lies, and the id of the frame it
// names (empty when none); null for anything else or a malformed one.
CefRefPtr<CefProcessMessage> UnpackProcessMessage(WebKitUserMessage* message, std::string* frameId = nullptr);

// The browser's word to a page's web process that its client has taken `count` more of the process
// messages the page sent (the web process holds back what waits beyond a bound): one message for a
// batch of them, not a reply to each.
constexpr const char* kTakenMessageName = "cef.taken";
WebKitUserMessage* PackTaken(std::uint32_t count);
// The count a taken message carries; 0 for any other message.
std::uint32_t UnpackTaken(WebKitUserMessage* message);

// The lifeline message for the pipe end `fd` (taken); null when it cannot be made.
WebKitUserMessage* PackLifeline(int fd);
// The pipe end a lifeline message carries (the caller's to close); -1 for anything else.
int UnpackLifeline(WebKitUserMessage* message);

// A console line: its severity (cef_log_severity_t), text (whole, NUL characters too), source URL
// (up to a NUL) and line, with malformed UTF-8 repaired.
WebKitUserMessage* PackConsoleMessage(int level, const std::string& text, const std::string& source, int line);
bool UnpackConsoleMessage(WebKitUserMessage* message, int& level, std::string& text, std::string& source, int& line);

}  // namespace cefrt
