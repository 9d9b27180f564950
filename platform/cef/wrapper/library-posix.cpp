/*
 * Loads the runtime library with dlopen, asks its exported function for the entry table and hands
 * that to CefAdoptEntries, which decides whether it fits. One mutex guards the handle and the
 * error text across loading, detaching and symbol lookup. Detaching drops the table and forgets
 * the handle without closing it, so objects the library made keep working.
 */
#include "platform/cef/cef_library.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/cef/wrapper/wrapper.h"

namespace {
std::mutex libraryMutex;
std::string loadError;
void* libraryHandle = nullptr;  // the loaded library; never closed (see CefLoadLibrary)
}  // namespace

const char* CefLibraryFileName() { return "libcef.so"; }

bool CefLoadLibrary(const std::string& dir) {
  std::lock_guard<std::mutex> lock(libraryMutex);
  if (CefEntries()) return true;
  std::string path = CefLibraryFileName();
  if (!dir.empty()) path = dir + (dir.back() == '/' || dir.back() == '\\' ? "" : "/") + path;
  // RTLD_NODELETE: the engine starts helper threads that must never find their code unmapped.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    const char* why = dlerror();
    loadError = why ? why : "cannot load " + path;
    return false;
  }
  auto entry = reinterpret_cast<CefEntryTableFunction>(dlsym(handle, MORVIA_CEF_ENTRY_SYMBOL));
  if (!entry) {
    loadError = path + " has no " MORVIA_CEF_ENTRY_SYMBOL;
    dlclose(handle);
    return false;
  }
  std::string error;
  if (!CefAdoptEntries(entry(), error)) {
    loadError = path + ": " + error;
    dlclose(handle);
    return false;
  }
  loadError.clear();
  // The table is already visible to other threads here, but a CefLibrarySymbol call waits for the
  // mutex and so finds the handle set.
  libraryHandle = handle;
  return true;
}

void CefUnloadLibrary() {
  std::lock_guard<std::mutex> lock(libraryMutex);
  CefDropEntries();
  libraryHandle = nullptr;
}

void* CefLibrarySymbol(const char* name) {
  std::lock_guard<std::mutex> lock(libraryMutex);
  return libraryHandle ? dlsym(libraryHandle, name) : nullptr;
}

std::string CefLibraryError() {
  std::lock_guard<std::mutex> lock(libraryMutex);
  return loadError;
}
