/*
 * Keeps the current entry table in one atomic pointer, where null means no library is loaded. A
 * table is stored only after its version and size match, and the release store pairs with the
 * acquire load so that readers on other threads see its contents.
 */
#include "platform/cef/wrapper/wrapper.h"

#include <atomic>

namespace {
// Set once a library is loaded; read by every API call, possibly from several threads.
std::atomic<const CefEntryTable*> entries{nullptr};
}  // namespace

const CefEntryTable* CefEntries() { return entries.load(std::memory_order_acquire); }

bool CefAdoptEntries(const CefEntryTable* table, std::string& error) {
  if (!table) {
    error = "the library returned no entry table";
    return false;
  }
  if (table->version != kCefEntryTableVersion || table->size != sizeof(CefEntryTable)) {
    error = "the library's entry table is version " + std::to_string(table->version) + ", expected " +
            std::to_string(kCefEntryTableVersion);
    return false;
  }
  entries.store(table, std::memory_order_release);
  return true;
}

void CefDropEntries() { entries.store(nullptr, std::memory_order_release); }

bool CefIsLibraryLoaded() { return CefEntries() != nullptr; }
