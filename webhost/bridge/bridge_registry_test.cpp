// Every bridge of the registry, the same way: once the bridge's binding message has bound the page's
// event object, each of its events reaches the browser as "<interface>.<event>" with one entry per
// declared parameter.
#include "webhost/bridge/bridge_registry.h"

#include <gtest/gtest.h>

#include "tests/support/bridge_test_fixture.h"

namespace {

using namespace bridge_test;

class Registry : public BridgeRenderer {};

// What the page passes each event ('a', 2, 'c') as entries: as many as the event declares.
std::string Entries(size_t declared) {
  const char* const kinds[] = {"string \"a\"", "int 2", "string \"c\""};
  std::string out;
  for (size_t i = 0; i < declared; ++i) out += std::string(i ? ", " : "") + kinds[i];
  return out;
}

const TBrowserFunction* Binding(const TBridgeInfo& bridge) {
  for (const TBrowserFunction& f : bridge.functions)
    if (f.bindsEvents) return &f;
  return nullptr;
}

TEST_F(Registry, EveryEventOfEveryBridgeReachesTheBrowserUnderItsName) {
  Start();
  for (const TBridgeInfo* bridge : Bridges()) {
    SCOPED_TRACE(bridge->className);
    const std::string object = bridge->webExtName, extension = bridge->nativeEvents->name;
    Run(frame,
        "var " + object + " = {}; for (const key of Object.keys(" + extension + ")) " + object + "[key] = null;");
    const TBrowserFunction* binding = Binding(*bridge);
    ASSERT_NE(binding, nullptr) << "a bridge binds its page's event object";
    ASSERT_TRUE(Deliver(Message(std::string(bridge->className) + "." + binding->name)));
    Sent();  // what came before
    Run(frame, "for (const key of Object.keys(" + object + ")) " + object + "[key]('a', 2, 'c');");
    std::vector<std::string> expected;
    for (const TNativeEventInfo& event : bridge->nativeEvents->events)
      expected.push_back(extension + "." + event.name + "[" + Entries(event.params.size()) + "]");
    EXPECT_EQ(Sent(), expected);
  }
}

}  // namespace
