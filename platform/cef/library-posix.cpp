/*
 * Loads the engine's shared library with dlopen, looks up its entry function and hands the table
 * that function returns to CefAdoptEntries. An adopted table is also the sign that a library is
 * loaded, so a second load returns true without touching the disk. One mutex covers loading,
 * unloading, symbol lookup and the error text. A failed load leaves its reason for
 * CefLibraryError, and the next one that succeeds clears it.
 */
#include "platform/cef/cef_library.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/cef/wrapper.h"

namespace {
std::mutex g_mutex;
std::string g_error;
void* g_handle = nullptr;  // the loaded library; never closed (see CefLoadLibrary)
}  // namespace

const char* CefLibraryFileName() { return "libcef.so"; }

bool CefLoadLibrary(const std::string& dir) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (CefEntries()) return true;
  std::string path = CefLibraryFileName();
  // With an empty dir the bare file name leaves the search to the dynamic linker.
  if (!dir.empty()) path = dir + (dir.back() == '/' || dir.back() == '\\' ? "" : "/") + path;
  // RTLD_NODELETE: the engine starts helper threads that must never find their code unmapped.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    const char* why = dlerror();
    g_error = why ? why : "cannot load " + path;
    return false;
  }
  auto entry = reinterpret_cast<CefEntryTableFunction>(dlsym(handle, MORVIA_CEF_ENTRY_SYMBOL));
  if (!entry) {
    g_error = path + " has no " MORVIA_CEF_ENTRY_SYMBOL;
    dlclose(handle);
    return false;
  }
  std::string error;
  if (!CefAdoptEntries(entry(), error)) {
    g_error = path + ": " + error;
    dlclose(handle);
    return false;
  }
  g_error.clear();
  g_handle = handle;
  return true;
}

void CefUnloadLibrary() {
  std::lock_guard<std::mutex> lock(g_mutex);
  CefDropEntries();
  g_handle = nullptr;
}

void* CefLibrarySymbol(const char* name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_handle ? dlsym(g_handle, name) : nullptr;
}

std::string CefLibraryError() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_error;
}
