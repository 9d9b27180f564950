// The declarations page authors get: every event with its parameter types, the event object's
// keys, every page function with the types of the arguments the bridge makes.
#include "webhost/bridge/bridge_types.h"

#include <gtest/gtest.h>

namespace {

// One event uses all three declared parameter types and the other has no parameters, so both the
// type mapping and the empty parentheses show up in the text.
const TNativeEventsInfo kEvents{
    "ICefNativeEventsSample",
    "ICefNativeEvents",
    {{"OnPick", {{"uuid", "string"}, {"Addr", "Integer"}, {"Add", "Boolean"}}}, {"OnQuit", {}}}};
// Has one argument of each TPageArgKind, a function without arguments and a binding row. The
// handler factory can be null because generating the declarations never calls it.
const TBridgeInfo kBridge{"TCefV8HandlerSample",
                          &kEvents,
                          "sampleEvents",
                          {{"InitEventListenersSample", -1, true, {}},
                           {"show",
                            9,
                            false,
                            {{"text", TPageArgKind::String, 0},
                             {"flag", TPageArgKind::Bool, 1},
                             {"count", TPageArgKind::Int, 2},
                             {"size", TPageArgKind::Double, 3},
                             {"data", TPageArgKind::ArrayBuffer, 4},
                             {"names", TPageArgKind::StringArray, 5},
                             {"extension", TPageArgKind::FileExtension, 6},
                             {"at", TPageArgKind::XyzObject, 7}}},
                           {"reset", -1, false, {}}},
                          nullptr};

TEST(BridgeTypes, EventsEventObjectAndPageFunctionsWithTheirTypes) {
  EXPECT_EQ(TypesFileName(kBridge), "TCefV8HandlerSample.d.ts");
  const std::string text = TypeDeclarations(kBridge);
  for (const char* part :
       {"interface ICefNativeEventsSample {\n"
        "  OnPick(uuid: string, Addr: number, Add: boolean): void;\n"
        "  OnQuit(): void;\n"
        "}\n"
        "declare const ICefNativeEventsSample: ICefNativeEventsSample;\n",
        "type SampleEvents = { [Event in keyof ICefNativeEventsSample]?: ICefNativeEventsSample[Event] | null };\n",
        "interface TCefV8HandlerSamplePage {\n"
        "  /** The host's message TCefV8HandlerSample.show carries exactly 9 entries: string, bool, int, double, "
        "binary, list of strings, string, double, double. */\n"
        "  show(text: string, flag: boolean, count: number, size: number, data: ArrayBuffer, names: string[], "
        "extension: string, at: { x: number; y: number; z: number }): void;\n"
        "  /** The host's message TCefV8HandlerSample.reset may carry any entries. */\n"
        "  reset(): void;\n"
        "}\n"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\nin\n" << text;
  EXPECT_EQ(text.find("InitEventListenersSample"), std::string::npos) << "binding is no page function";
}

}  // namespace
