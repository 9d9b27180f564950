/*
 * Pins the exact extension script and the rules for message names, with no browser or V8 context
 * running. The script is compared as text, spaces included, first for tiny made-up interfaces and
 * then for the descriptions of the two real bridges. The other tests cover which interfaces are
 * described at all and where a message name divides.
 */
#include "webhost/bridge/MvCefUtils.h"

#include <gtest/gtest.h>

#include "webhost/bridge/MvCefV8HandlerThreeJsFrame.h"
#include "webhost/bridge/MvCefV8HandlerWelcomeDialog.h"

namespace {

TEST(BuildExtensionCode, GenericShape) {
  // Without events the wrapping function is still written, with nothing but a space between its
  // braces.
  EXPECT_EQ(BuildExtensionCode({"X", "ICefNativeEvents", {}}), "var X = {}; (function() { })(); ");
  EXPECT_EQ(BuildExtensionCode({"X", "ICefNativeEvents", {{"E", {}}}}),
            "var X = {}; (function() { X.E = function() {    native function E();    return E(); };"
            " })(); ");
  EXPECT_EQ(BuildExtensionCode({"I", "ICefNativeEvents", {{"Ev", {{"a", "string"}, {"b", "Integer"}}}}}),
            "var I = {}; (function() { I.Ev = function(a, b) {    native function Ev();    return Ev(a, b); };"
            " })(); ");
}

TEST(BuildExtensionCode, WelcomeDialogText) {
  const std::string code = BuildExtensionCode(GetNativeEventsInfo(ICefNativeEventsWelcomeDialog));
  // The total length covers the events in the middle, whose text is mostly not compared; adding or
  // dropping an event or parameter changes it, so this number has to move with the interface.
  EXPECT_EQ(code.size(), 1788u);
  const std::string prefix = "var ICefNativeEventsWelcomeDialog = {}; (function() { ";
  const std::string first =
      "ICefNativeEventsWelcomeDialog.OnBtnNewFileClick = function() {    native function OnBtnNewFileClick();"
      "    return OnBtnNewFileClick(); }; ";
  const std::string last =
      "ICefNativeEventsWelcomeDialog.OnMenuFileChangeDisplayClick = function(isHorizontal) {    native function "
      "OnMenuFileChangeDisplayClick();    return OnMenuFileChangeDisplayClick(isHorizontal); }; ";
  const std::string dblClick =
      "ICefNativeEventsWelcomeDialog.OnListItemFileDblClick = function(FileName) {    native function "
      "OnListItemFileDblClick();    return OnListItemFileDblClick(FileName); }; ";
  EXPECT_EQ(code.substr(0, prefix.size() + first.size()), prefix + first);
  // The closing "})(); " is six characters with its trailing space, so the last event's text
  // begins last.size() + 6 before the end.
  EXPECT_EQ(code.substr(code.size() - last.size() - 6), last + "})(); ");
  EXPECT_NE(code.find(dblClick), std::string::npos);
}

TEST(BuildExtensionCode, ThreeJsFrameText) {
  const std::string code = BuildExtensionCode(GetNativeEventsInfo(ICefNativeEventsThreeJsFrame));
  EXPECT_EQ(code.size(), 1338u);
  const std::string start =
      "var ICefNativeEventsThreeJsFrame = {}; (function() { "
      "ICefNativeEventsThreeJsFrame.OnEntitySelected = function(uuid, Addr, AddToSelection) {    native function "
      "OnEntitySelected();    return OnEntitySelected(uuid, Addr, AddToSelection); }; ";
  EXPECT_EQ(code.substr(0, start.size()), start);
  EXPECT_EQ(code.substr(code.size() - 6), "})(); ");
}

TEST(NativeEventsInfo, OnlyDirectChildrenOfTheMarkerAreDescribed) {
  TNativeEventsInfo indirect{"ICefNativeEventsMore", "ICefNativeEventsWelcomeDialog", {{"OnMore", {}}}};
  // Same letters as the marker in another case: the parent name is compared exactly, so this
  // interface is not described.
  TNativeEventsInfo wrongCase{"ICefNativeEventsX", "icefnativeevents", {{"OnX", {}}}};
  for (const TNativeEventsInfo& info : {indirect, wrongCase}) {
    TNativeEventsInfo got = GetNativeEventsInfo(info);
    EXPECT_EQ(got.name, "") << info.name;
    EXPECT_TRUE(got.events.empty()) << info.name;
    EXPECT_EQ(GetNativeEventsName(info), "") << info.name;
  }
  EXPECT_EQ(GetNativeEventsName(ICefNativeEventsThreeJsFrame), "ICefNativeEventsThreeJsFrame");
  EXPECT_EQ(GetNativeEventsInfo(ICefNativeEventsWelcomeDialog).events.size(), 11u);
  EXPECT_TRUE(ICefNativeEvents.events.empty());
}

TEST(MessageNames, TargetAndFunction) {
  // Only the first dot divides a name, so a second one stays in the function part. Without a dot
  // both parts are empty; the text is taken neither as a target nor as a function.
  struct Case {
    std::string name, target, function;
  } cases[] = {
      {"TCefV8HandlerThreeJsFrame.loadSceneFromJson", "TCefV8HandlerThreeJsFrame", "loadSceneFromJson"},
      {"A.DoFilePreview.x", "A", "DoFilePreview.x"},
      {"DoFilePreview", "", ""},
      {".f", "", "f"},
      {"t.", "t", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetMessageTarget(c.name), c.target) << c.name;
    EXPECT_EQ(GetMessageFunction(c.name), c.function) << c.name;
  }
  EXPECT_EQ(MakeMessageName("ICefNativeEventsWelcomeDialog", "OnBtnNewFileClick"),
            "ICefNativeEventsWelcomeDialog.OnBtnNewFileClick");
}

}  // namespace
