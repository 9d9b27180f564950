#pragma once
// Loading the framework's runtime library. Programs do not link it: they load it at run time, and
// every API call made while it is not loaded fails cleanly (null, false, -1).

#include <string>

// The library's file name: "libcef.so" on Linux, "libcef.dll" on Windows.
const char* CefLibraryFileName();

// Loads the library from folder `dir` (a trailing separator is optional), or by its bare file name
// through the system's library search when `dir` is empty. True when it is loaded (also when it
// already was). A missing or unusable library is an ordinary false; CefLibraryError() says why.
bool CefLoadLibrary(const std::string& dir);
// Detaches the API from the library. Call it after CefShutdown and after the last framework object
// has been released. The code stays mapped: the engine's helper threads may still be running.
void CefUnloadLibrary();
bool CefIsLibraryLoaded();
// Why the last CefLoadLibrary failed; empty after a success.
std::string CefLibraryError();
