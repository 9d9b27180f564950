// The 3D viewer frame's browser messages, delivered to a page that records its calls.
#include "webhost/bridge/MvCefV8HandlerThreeJsFrame.h"

#include <cstring>

#include "tests/support/bridge_test_fixture.h"
#include "webhost/bridge/page_calls.h"

namespace {

using bridge_test::BridgeRenderer;
using bridge_test::Message;
using bridge_test::TFill;
using L = CefRefPtr<CefListValue>;

// DoFilePreview is no function of this bridge but exists on the page, so a case that expects no
// call shows that the bridge refused it, not that the page lacked it.
const std::string kPage = bridge_test::RecordingFunctions(
    {"loadSceneFromJson", "loadSceneFromFileString", "loadSceneFromBinaryData", "loadSceneFromDisk",
     "showLoadingProgress", "saveSceneAsImage", "requestSceneImage", "setConfiguration", "setDefaultConfiguration",
     "updateSceneObject", "updateObjectMaterial", "updateCameraView", "updateCamera", "highlightEntitiesByName",
     "zoomToEntitiesByName", "setVisibilityByName", "DoFilePreview"});

// Writes at index 0, 1, 2 and so on, each just past the last entry; no names give an empty list,
// which is a valid argument and not a missing one.
CefRefPtr<CefListValue> Names(std::initializer_list<const char*> names) {
  CefRefPtr<CefListValue> list = CefListValue::Create();
  size_t i = 0;
  for (const char* name : names) list->SetString(i++, name);
  return list;
}

// The size is passed along, so zero bytes inside the data count like the others.
CefRefPtr<CefBinaryValue> Bytes(const std::string& bytes) { return CefBinaryValue::Create(bytes.data(), bytes.size()); }

using ThreeJsFrame = BridgeRenderer;

// Each case sends one message and compares the handled flag with the calls the page recorded. The
// two are independent: a known function with a missing or wrongly typed entry is handled but calls
// nothing, while an unknown function is not handled. Spare entries are ignored:
// showLoadingProgress gets the int 1 and is recorded without arguments.
TEST_F(ThreeJsFrame, BrowserMessagesBecomePageCalls) {
  Start(kPage);
  struct Case {
    std::string function;
    TFill entries;
    bool handled;
    std::string calls;  // what the page recorded: [name, this is global, ...arguments]
  } cases[] = {
      {"loadSceneFromJson", [](L l) { l->SetString(0, "{\"scene\":1}"), l->SetBool(1, true); }, true,
       R"([["loadSceneFromJson",true,"{\"scene\":1}",true]])"},
      {"LOADSCENEFROMJSON", [](L l) { l->SetString(0, "s"), l->SetBool(1, false); }, true,
       R"([["loadSceneFromJson",true,"s",false]])"},
      {"loadSceneFromJson", [](L l) { l->SetString(0, "s"); }, true, "[]"},
      {"loadSceneFromFileString", [](L l) { l->SetString(0, "v 1 2 3"), l->SetString(1, "obj"), l->SetBool(2, true); },
       true, R"([["loadSceneFromFileString",true,"v 1 2 3","obj",true]])"},
      {"loadSceneFromBinaryData",
       [](L l) {
         // The length 3 is needed because the second byte is zero; without it the string would
         // hold only the first byte.
         l->SetBinary(0, Bytes(std::string("\x01\x00\xff", 3))), l->SetString(1, "glb"), l->SetBool(2, false);
       },
       true, R"([["loadSceneFromBinaryData",true,{"bytes":[1,0,255]},"glb",false]])"},
      {"loadSceneFromBinaryData", [](L l) { l->SetBinary(0, Bytes("")), l->SetString(1, "glb"), l->SetBool(2, true); },
       true, R"([["loadSceneFromBinaryData",true,{"bytes":[]},"glb",true]])"},
      // An entry of another kind is never read as the kind the table states: nothing is called.
      {"loadSceneFromBinaryData",
       [](L l) { l->SetString(0, "not binary"), l->SetString(1, "glb"), l->SetBool(2, true); }, true, "[]"},
      {"loadSceneFromDisk", [](L l) { l->SetString(0, "C:\\models\\house.OBJ"), l->SetBool(1, true); }, true,
       R"([["loadSceneFromDisk",true,"C:\\models\\house.OBJ","OBJ",true]])"},
      {"loadSceneFromDisk", [](L l) { l->SetString(0, "C:\\models.old\\house"), l->SetBool(1, false); }, true,
       R"([["loadSceneFromDisk",true,"C:\\models.old\\house","",false]])"},
      {"InitEventListenersThreeJsFrm", [](L l) { l->SetInt(0, 1); }, true, "[]"},
      {"showLoadingProgress", [](L l) { l->SetInt(0, 1); }, true, R"([["showLoadingProgress",true]])"},
      {"saveSceneAsImage", [](L l) { l->SetBool(0, true); }, true, R"([["saveSceneAsImage",true,true]])"},
      {"saveSceneAsImage", {}, true, "[]"},
      {"requestSceneImage", {}, true, R"([["requestSceneImage",true]])"},
      {"setConfiguration", [](L l) { l->SetString(0, "{\"grid\":true}"); }, true,
       R"([["setConfiguration",true,"{\"grid\":true}"]])"},
      {"setDefaultConfiguration", [](L l) { l->SetString(0, "{}"); }, true,
       R"([["setDefaultConfiguration",true,"{}"]])"},
      {"updateSceneObject", [](L l) { l->SetString(0, "{\"uuid\":\"a\"}"); }, true,
       R"([["updateSceneObject",true,"{\"uuid\":\"a\"}"]])"},
      {"updateObjectMaterial", [](L l) { l->SetInt(0, -7), l->SetInt(1, 2147483647); }, true,
       R"([["updateObjectMaterial",true,-7,2147483647]])"},
      {"updateCameraView", [](L l) { l->SetDouble(0, 1.5), l->SetDouble(1, 0), l->SetDouble(2, -2); }, true,
       R"([["updateCameraView",true,{"x":1.5,"y":0,"z":-2}]])"},
      {"updateCamera",
       [](L l) {
         // Six different values with a fraction make a swapped or truncated argument visible;
         // quarters are exact in binary, so they print back as 0.25, 1.25 and so on.
         for (int i = 0; i < 6; ++i) l->SetDouble(size_t(i), i + 0.25);
       },
       true, R"([["updateCamera",true,0.25,1.25,2.25,3.25,4.25,5.25]])"},
      {"updateCamera",
       [](L l) {
         // One number short of the six: the call is withheld, not made with a gap at the end.
         for (int i = 0; i < 5; ++i) l->SetDouble(size_t(i), i);
       },
       true, "[]"},
      {"highlightEntitiesByName",
       [](L l) {
         // The names travel as a list nested in entry 0 and reach the page as one array argument,
         // not as separate arguments.
         l->SetList(0, Names({"wall", "door"}));
       },
       true, R"([["highlightEntitiesByName",true,["wall","door"]]])"},
      {"highlightEntitiesByName", [](L l) { l->SetList(0, Names({})); }, true,
       R"([["highlightEntitiesByName",true,[]]])"},
      {"zoomToEntitiesByName", [](L l) { l->SetString(0, "wall"); }, true, "[]"},
      {"zoomToEntitiesByName", [](L l) { l->SetList(0, Names({"roof"})); }, true,
       R"([["zoomToEntitiesByName",true,["roof"]]])"},
      {"setVisibilityByName",
       [](L l) {
         // The two flags differ, so exchanging them would change the recorded call.
         l->SetList(0, Names({"a", "b"})), l->SetBool(1, true), l->SetBool(2, false);
       },
       true, R"([["setVisibilityByName",true,["a","b"],true,false]])"},
      {"setVisibilityByName", [](L l) { l->SetList(0, Names({"a"})), l->SetBool(1, true); }, true, "[]"},
      {"DoFilePreview", [](L l) { l->SetString(0, "a"); }, false, "[]"},
      {"loadSceneFromJson.x", [](L l) { l->SetString(0, "s"), l->SetBool(1, true); }, false, "[]"},
  };
  for (const Case& c : cases) {
    // Empties the page's record, because all cases run in the same page and earlier calls would
    // otherwise show up in this comparison.
    Run(frame, "calls = [];");
    // The function is everything after the first point, so "loadSceneFromJson.x" stays whole and
    // matches no function, although its beginning is one.
    const std::string name = "TCefV8HandlerThreeJsFrame." + c.function;
    EXPECT_EQ(Deliver(Message(name, c.entries)), c.handled) << name;
    EXPECT_EQ(Json("calls"), c.calls) << name;
  }
  // Even the refused cases show no box, since their target names a bridge; only an unknown target
  // does.
  EXPECT_TRUE(boxes.empty());
}

// Keeps the argument itself instead of a recorded copy, because JSON text would not reveal its
// prototype or whether its properties can be written.
TEST_F(ThreeJsFrame, CameraViewIsAPlainObjectOfThreeNumbers) {
  Start("var view; function updateCameraView(v) { view = v; }");
  ASSERT_TRUE(Deliver(Message("TCefV8HandlerThreeJsFrame.updateCameraView",
                              [](L l) { l->SetDouble(0, 1.5), l->SetDouble(1, 0), l->SetDouble(2, -2); })));
  EXPECT_EQ(Json("[Object.getPrototypeOf(view) === Object.prototype, Object.keys(view),"
                 " Object.values(view).map(n => typeof n), Object.getOwnPropertyDescriptor(view, 'z')]"),
            R"([true,["x","y","z"],["number","number","number"],)"
            R"({"value":-2,"writable":true,"enumerable":true,"configurable":true}])");
}

// Checks that the buffer handed to the page does not depend on the message's lifetime: the page
// holds the buffer, the message is released, memory is reused and collected, and then the content
// is compared by checksum.
TEST_F(ThreeJsFrame, ThePageKeepsTheSceneBytesAfterTheMessageIsGone) {
  Start("var kept = []; function loadSceneFromBinaryData(buffer, kind, fit) { kept.push(buffer); }");
  std::string bytes(1 << 20, '\0');
  // The first term alone repeats every 256 bytes; the second adds one per block, so byte 0 is 0
  // and byte 256 is 1 (1792 + 1, modulo 256). Blocks that changed places would therefore be
  // noticed.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + (i >> 8));
  {
    // Declared in an inner block so that the test's own reference to the message ends before the
    // memory churn below.
    CefRefPtr<CefProcessMessage> message = Message("TCefV8HandlerThreeJsFrame.loadSceneFromBinaryData", [&](L l) {
      l->SetBinary(0, Bytes(bytes)), l->SetString(1, "glb"), l->SetBool(2, true);
    });
    ASSERT_TRUE(Deliver(message));
  }
  // Churn the heap so that freed memory is reused, then collect.
  Run(frame, "for (let i = 0; i < 200; ++i) new ArrayBuffer(1 << 16);");
  CefTestCollectGarbage();
  // Multiplying by 31 at each step makes the checksum depend on byte order, unlike a plain sum.
  // Intermediate values stay below 31 million and a fraction, so the script's numbers and the C++
  // long both hold them exactly.
  Run(frame, "var view = new Uint8Array(kept[0]); var sum = 0; for (const b of view) sum = (sum * 31 + b) % 1000003;");
  long expected = 0;
  // Read as unsigned char to get 0 to 255, as Uint8Array does; a signed char would make bytes from
  // 128 up negative and the sums differ.
  for (unsigned char b : bytes) expected = (expected * 31 + b) % 1000003;
  EXPECT_EQ(Json("[kept.length, kept[0].byteLength, sum]"),
            "[1," + std::to_string(bytes.size()) + "," + std::to_string(expected) + "]");
}

// Handled means that the function is known, not that a page was reached, so the answer stays true
// with no page left.
TEST_F(ThreeJsFrame, AGoneMainFrameIsHandledWithNothingDone) {
  Start(kPage);
  CefRefPtr<CefProcessMessage> message = Message("TCefV8HandlerThreeJsFrame.updateCameraView", [](L l) {
    l->SetDouble(0, 1), l->SetDouble(1, 2), l->SetDouble(2, 3);
  });
  CefTestReset();  // the page and its context go; the browser object stays with us
  EXPECT_TRUE(TCefV8HandlerThreeJsFrame::HandleBrowserMessage(browser, message));
  EXPECT_TRUE(TCefV8HandlerThreeJsFrame::HandleBrowserMessage(
      browser, Message("TCefV8HandlerThreeJsFrame.InitEventListenersThreeJsFrm")));
  // A null browser still gives true because the message names a known function; a null message has
  // no name to match, so it gives false.
  EXPECT_TRUE(TCefV8HandlerThreeJsFrame::HandleBrowserMessage(nullptr, message));
  EXPECT_FALSE(TCefV8HandlerThreeJsFrame::HandleBrowserMessage(browser, nullptr));
  // The frame we still hold has lost its context: nothing is built or called in it.
  ASSERT_EQ(frame->GetV8Context(), nullptr);
  // The comma expression sets the flag and returns an empty argument list, so the flag shows
  // whether the arguments were ever built.
  bool built = false;
  CallPageFunction(frame, "updateCamera", [&] { return built = true, CefV8ValueList{}; });
  // Has no expectation of its own: the call only has to return normally from a frame without a
  // context.
  BindPageEventObject(frame, TCefV8HandlerThreeJsFrame::WebExtName(), ICefNativeEventsThreeJsFrame);
  EXPECT_FALSE(built);
}

}  // namespace
