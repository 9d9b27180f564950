#include "platform/cef/cef_library.h"

#include <windows.h>

#include <mutex>

#include "platform/cef/wrapper/wrapper.h"

namespace {
std::mutex libraryMutex;
std::string loadError;
HMODULE libraryModule = nullptr;  // the loaded library; never freed (see CefLoadLibrary)
}  // namespace

const char* CefLibraryFileName() { return "libcef.dll"; }

bool CefLoadLibrary(const std::string& dir) {
  std::lock_guard<std::mutex> lock(libraryMutex);
  if (CefEntries()) return true;
  std::wstring path = CefString(CefLibraryFileName()).ToWString();
  if (!dir.empty()) {
    std::wstring folder = CefString(dir).ToWString();
    path = folder + (folder.back() == L'\\' || folder.back() == L'/' ? L"" : L"\\") + path;
  }
  // The library is never freed: the engine's helper threads must never find their code gone.
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) {
    loadError = "cannot load " + CefString(path).ToString() + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // Through void (*)(): GetProcAddress types every entry point alike.
  auto entry = reinterpret_cast<CefEntryTableFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, MORVIA_CEF_ENTRY_SYMBOL)));
  std::string error = "no " MORVIA_CEF_ENTRY_SYMBOL;
  if (!entry || !CefAdoptEntries(entry(), error)) {
    loadError = CefString(path).ToString() + ": " + error;
    FreeLibrary(module);
    return false;
  }
  loadError.clear();
  libraryModule = module;
  return true;
}

void CefUnloadLibrary() {
  std::lock_guard<std::mutex> lock(libraryMutex);
  CefDropEntries();
  libraryModule = nullptr;
}

void* CefLibrarySymbol(const char* name) {
  std::lock_guard<std::mutex> lock(libraryMutex);
  // Through void (*)(): GetProcAddress types every entry point alike.
  return libraryModule ? reinterpret_cast<void*>(reinterpret_cast<void (*)()>(GetProcAddress(libraryModule, name)))
                       : nullptr;
}

std::string CefLibraryError() {
  std::lock_guard<std::mutex> lock(libraryMutex);
  return loadError;
}
