#pragma once
// The form a process message takes between processes: a self-describing byte string.
//
//   "MVPM" 0x01, name (u32 length, UTF-8 bytes), argument list.
//   list:  u32 count, then per entry a kind byte and its payload: null (none), bool (one byte 0
//          or 1), int (i32), double (8 bytes), string and binary (u32 length, bytes), list (nested).
//   All numbers little-endian. Lists nest at most kMaxWireDepth deep.

#include <string>

#include "platform/cef/cef_process_message.h"

constexpr int kMaxWireDepth = 64;

// Empty when no library is loaded or the message cannot be written (a dictionary entry).
std::string CefProcessMessageToWire(CefRefPtr<CefProcessMessage> message);
// Null for anything but one complete, well-formed message with nothing after it.
CefRefPtr<CefProcessMessage> CefProcessMessageFromWire(const void* data, size_t size);
