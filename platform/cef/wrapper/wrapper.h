#pragma once
// Inside the API wrapper: the table of the loaded runtime library.

#include "platform/cef/wrapper/entry_table.h"

// The loaded library's table; null while none is loaded.
const CefEntryTable* CefEntries();
// Accepts `table` from a just-opened library: false (with `error` set) when it does not fit.
bool CefAdoptEntries(const CefEntryTable* table, std::string& error);
void CefDropEntries();
// Function `name` exported by the loaded library; null while none is loaded or when it has none.
void* CefLibrarySymbol(const char* name);
