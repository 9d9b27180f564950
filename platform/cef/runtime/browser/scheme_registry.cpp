/*
 * Keeps a process-wide map from scheme and host to handler factory, behind one mutex. Registration
 * works only between the open and close calls, while lookups just read the map, which closing
 * empties. Keys are stored in lower case, and an empty host stands for every host. Factories leave
 * the map by swap when it is cleared or closed, so that they are released without the lock.
 */
#include "platform/cef/runtime/browser/scheme_registry.h"

#include <mutex>
#include <set>

#include "platform/cef/runtime/common/own_origin.h"
#include "platform/os/os.h"

namespace cefrt {
namespace {

struct Registry {
  std::mutex mutex;
  bool open = false;
  SchemeHandlerFactories factories;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry();  // lives until the process ends: workers may look up late
  return *registry;
}

}  // namespace

std::string SchemeKey(std::string name) { return os::AsciiLower(std::move(name)); }

void OpenSchemeHandlerFactories() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.open = true;
}

SchemeHandlerFactories CloseSchemeHandlerFactories() {
  Registry& registry = TheRegistry();
  SchemeHandlerFactories factories;
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.open = false;
  factories.swap(registry.factories);
  return factories;
}

bool RegisterSchemeHandlerFactory(const CefString& scheme, const CefString& domain,
                                  CefRefPtr<CefSchemeHandlerFactory> factory) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  if (!registry.open || scheme.empty()) return false;
  // Schemes and host names are matched without regard to letter case, as URLs are.
  auto key = std::make_pair(SchemeKey(scheme.ToString()), SchemeKey(domain.ToString()));
  if (factory)
    registry.factories[key] = factory;
  else
    registry.factories.erase(key);
  // Removing a key that was never registered counts as success too.
  return true;
}

bool ClearSchemeHandlerFactories() {
  Registry& registry = TheRegistry();
  SchemeHandlerFactories factories;  // released after the lock
  std::lock_guard<std::mutex> lock(registry.mutex);
  if (!registry.open) return false;
  // std::mutex is not recursive, so a factory destructor calling back under the lock would
  // deadlock. `factories` is declared before the lock and therefore destroyed after it.
  factories.swap(registry.factories);
  return true;
}

std::vector<std::string> FactorySchemes() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  std::vector<std::string> schemes;
  // One entry per registration: "app" for every host and "app" for "ui" give "app" twice.
  for (const auto& [key, factory] : registry.factories) schemes.push_back(key.first);
  return schemes;
}

bool EngineScheme(const std::string& scheme) {
  static const std::set<std::string> engines = {"http", "https",      "file", "data", "about",
                                                "blob", "javascript", "ws",   "wss"};
  // Compares exactly, so `scheme` must already be in lower case.
  return engines.count(scheme) > 0;
}

std::vector<std::string> OwnSchemes() {
  std::vector<std::string> own = FactorySchemes();
  std::erase_if(own, [](const std::string& scheme) { return scheme.empty() || EngineScheme(scheme); });
  return own;
}

bool IsOwnPage(const std::string& originOrUrl) {
  const std::string scheme = OriginScheme(originOrUrl);
  if (scheme.empty() || EngineScheme(scheme)) return false;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  // An empty host sorts first, so this lands on the scheme's first entry if it has one. With only
  // "app" registered, "ap" lands on "app" as well, and the comparison below turns it down.
  auto it = registry.factories.lower_bound({scheme, std::string()});
  return it != registry.factories.end() && it->first.first == scheme;
}

CefRefPtr<CefSchemeHandlerFactory> FindSchemeHandlerFactory(const std::string& scheme, const std::string& domain) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  // The exact host goes first, then the entry for every host.
  for (const std::string& d : {SchemeKey(domain), std::string()}) {
    auto it = registry.factories.find({SchemeKey(scheme), d});
    // The reference is copied under the lock, so the factory outlives a removal that follows.
    if (it != registry.factories.end()) return it->second;
  }
  return nullptr;
}

}  // namespace cefrt
