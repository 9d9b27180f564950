/*
 * Describes the 3D viewer frame's bridge as two tables and leaves the work to shared code. Events
 * raised by the page arrive in Execute, which hands them to SendNativeEvent with the events table.
 * Browser messages arrive in HandleBrowserMessage, which hands them to HandleBridgeMessage with
 * the bridge record. That record also points at the events table and holds the factory for the
 * extension's handler.
 */
#include "webhost/bridge/MvCefV8HandlerThreeJsFrame.h"

#include "webhost/bridge/page_calls.h"

// Parameters reach the browser process as entries without names, so their order and number are the
// contract with it. The second field must be exactly "ICefNativeEvents", or an empty description
// is registered instead.
const TNativeEventsInfo ICefNativeEventsThreeJsFrame{
    "ICefNativeEventsThreeJsFrame",
    "ICefNativeEvents",
    {
        {"OnEntitySelected", {{"uuid", "string"}, {"Addr", "Integer"}, {"AddToSelection", "Boolean"}}},
        {"OnEntityTransformed", {{"uuid", "string"}, {"Addr", "Integer"}, {"JsonMatrix", "string"}}},
        {"OnViewSavedAsDataUrl", {{"DataUrl", "string"}, {"AsThumb", "Boolean"}}},
        {"OnSceneImageReady", {{"DataUrl", "string"}}},
        {"OnToggleDevTools", {}},
        {"OnRefreshSceneClick", {}},
        {"OnSaveSceneClick", {{"JsonScene", "string"}}},
        {"OnOptionsChanged", {{"JsonOptions", "string"}}},
    },
};

bool TCefV8HandlerThreeJsFrame::Execute(const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
                                        CefRefPtr<CefV8Value>&, CefString&) {
  return SendNativeEvent(ICefNativeEventsThreeJsFrame, name, arguments);
}

using K = TPageArgKind;

// The last number of an argument is the message entry it is read from, not its place in the call:
// loadSceneFromDisk takes path and extension both from entry 0. The number after a function's name
// is the entries it needs, with no page call when one is missing; updateCameraView needs three for
// its single object. Functions with -1 run whatever the entries are.
const TBridgeInfo ThreeJsFrameBridge{
    TCefV8HandlerThreeJsFrame::ClassName,
    &ICefNativeEventsThreeJsFrame,
    "ThreeJsViewerDlgEvents",
    {
        {"loadSceneFromJson", 2, false, {{"json", K::String, 0}, {"resetCamera", K::Bool, 1}}},
        {"loadSceneFromFileString",
         3,
         false,
         {{"text", K::String, 0}, {"extension", K::String, 1}, {"resetCamera", K::Bool, 2}}},
        {"loadSceneFromBinaryData",
         3,
         false,
         {{"data", K::ArrayBuffer, 0}, {"extension", K::String, 1}, {"resetCamera", K::Bool, 2}}},
        {"loadSceneFromDisk",
         2,
         false,
         {{"path", K::String, 0}, {"extension", K::FileExtension, 0}, {"resetCamera", K::Bool, 1}}},
        {"InitEventListenersThreeJsFrm", -1, true, {}},
        {"showLoadingProgress", -1, false, {}},
        {"saveSceneAsImage", 1, false, {{"asThumb", K::Bool, 0}}},
        {"requestSceneImage", -1, false, {}},
        {"setConfiguration", 1, false, {{"json", K::String, 0}}},
        {"setDefaultConfiguration", 1, false, {{"json", K::String, 0}}},
        {"updateSceneObject", 1, false, {{"json", K::String, 0}}},
        {"updateObjectMaterial", 2, false, {{"addr", K::Int, 0}, {"color", K::Int, 1}}},
        {"updateCameraView", 3, false, {{"direction", K::XyzObject, 0}}},
        {"updateCamera",
         6,
         false,
         {{"px", K::Double, 0},
          {"py", K::Double, 1},
          {"pz", K::Double, 2},
          {"tx", K::Double, 3},
          {"ty", K::Double, 4},
          {"tz", K::Double, 5}}},
        {"highlightEntitiesByName", 1, false, {{"names", K::StringArray, 0}}},
        {"zoomToEntitiesByName", 1, false, {{"names", K::StringArray, 0}}},
        {"setVisibilityByName",
         3,
         false,
         {{"names", K::StringArray, 0}, {"visible", K::Bool, 1}, {"othersOpposite", K::Bool, 2}}},
    },
    [] { return CefRefPtr<CefV8Handler>(new TCefV8HandlerThreeJsFrame); },
};

std::string TCefV8HandlerThreeJsFrame::WebExtName() { return ThreeJsFrameBridge.webExtName; }

bool TCefV8HandlerThreeJsFrame::HandleBrowserMessage(CefRefPtr<CefBrowser> browser,
                                                     CefRefPtr<CefProcessMessage> message) {
  return HandleBridgeMessage(ThreeJsFrameBridge, browser, message);
}
