#pragma once
// The commands cad_host takes on its command line or from a script file, and how it shows the
// messages that pass.
//
//   send NAME [ENTRY...]   a browser message; entries: i:N (int), d:X (double), b:true|false
//                          (bool), null, list:A,B,... (list of strings), bin:@FILE (the file's
//                          bytes), bin:N (N bytes of a fixed pattern), s:TEXT or any other word
//                          (string; "double quotes" keep blanks)
//   js CODE                runs CODE in the page
//   click SELECTOR [@FX,FY]
//                          a real click (through the display server) on the first element that
//                          matches the CSS selector, scrolled into view first: at its centre, or at
//                          the point FX, FY given as fractions of its box (0,0 top left, 1,1 bottom
//                          right). Waits (up to the timeout) for such an element to be shown.
//   dblclick, rightclick   the same with a double click, with the right button
//   drag SELECTOR @FX,FY @FX,FY
//                          the left button pressed at the first point, moved to the second in steps,
//                          released there; rightdrag: with the right button
//   key NAME               a key pressed and released in the window that has the focus: Tab, Enter,
//                          Escape, Space, Backspace, Delete, Home, End, PageUp, PageDown, Left, Up,
//                          Right, Down, ContextMenu, Period, F1-F12, a letter or a digit
//                          Pointer commands and keys may be held with modifier keys:
//                          ctrl+click ..., shift+key F10, ctrl+shift+key A
//   drop PATH... [SELECTOR]
//                          the files dragged from the desktop (a real drag through the display
//                          server, from a small window of the framework's) and dropped on the
//                          first element matching SELECTOR (default: the page's body). The last
//                          word is the selector when it starts with #, [ or . (but not ./ or ../)
//                          or holds neither / nor .; write ./NAME for a file named so.
//   snapshot FILE.png      a PNG of the browser's view
//   devtools [close]       opens (or closes) the engine's inspector for the page, in a window of its
//                          own
//   save FILE              the bytes of the last base64 data: URL a native event carried (a
//                          picture of the scene, say) into FILE
//   wait N                 waits until N native events have arrived since the last wait (or the
//                          start), those that came during the commands between included
//   expect TEXT            waits until cad_host has printed a line that holds TEXT (since it
//                          started), such as a refusal the page cannot see
//   sleep MS               lets messages arrive for MS milliseconds
//   timeout MS             the time the commands after it may take each (as --timeout= for the
//                          page's load and the commands before it)
//   # ...                  a comment (in script files); empty lines are ignored too

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/cef/cef_process_message.h"

struct HostCommand {
  enum Kind {
    kSend,
    kJs,
    kPointer,
    kKey,
    kSnapshot,
    kSave,
    kWait,
    kExpect,
    kSleep,
    kTimeout,
    kDevTools,
    kDrop
  } kind = kSend;
  enum Pointer { kClick, kDoubleClick, kRightClick, kDrag, kRightDrag } pointer = kClick;
  std::string name;  // send: the message name; js: the code; pointer, drop: the selector; key: its name;
                     // snapshot: the file; devtools: "close" or empty; expect: the text
  std::vector<std::string> entries;  // send: the entry tokens as written; drop: the files
  int count = 0;                     // wait: events; sleep, timeout: milliseconds; key: its Windows virtual-key code
  uint32_t modifiers = 0;            // pointer, key: EVENTFLAG_* held
  std::vector<std::pair<double, double>> points;  // pointer: in the element's box (one; two for a drag)
  std::string text;                               // the command as it was given
};

// Splits `line` into words at blanks; double quotes group, with \" and \\ inside them. A quote
// left open sets `unterminated` (when given).
std::vector<std::string> SplitWords(const std::string& line, bool* unterminated = nullptr);

// `text` as part of one line of output: control characters as \xNN, so that nothing a page prints
// can break a line or pass for another line of ours.
std::string EscapeText(const std::string& text);

// The whole of a regular file (or a pipe); false with `error` set ("cannot read FILE") otherwise.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);

// `bytes` as the whole of the file `path`, written beside it and put in its place only once complete
// (a picture that fails to be written leaves the one before as it was); false with `error` set to
// why ("path not found").
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error);

// One command, or false with `error` set. An empty line or a comment gives true with `skip` set.
bool ParseCommand(const std::string& line, HostCommand& command, bool& skip, std::string& error);

// Adds the entry written as `token` at `index` of `list`; false with `error` set when it is not a
// valid entry or its file cannot be read. Needs the framework library (for the values).
bool AddEntry(CefRefPtr<CefListValue> list, size_t index, const std::string& token, std::string& error);

// "NAME(string \"a\", int 7, bool true)": a message with its entries and their kinds; a string of
// more than 200 characters as its first 80 and its length.
std::string DescribeMessage(CefRefPtr<CefProcessMessage> message);
