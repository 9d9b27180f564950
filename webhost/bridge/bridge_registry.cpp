/*
 * Builds the list of bridge records on the first call and returns that same list afterwards.
 */
#include "webhost/bridge/bridge_registry.h"

#include "webhost/bridge/MvCefV8HandlerThreeJsFrame.h"
#include "webhost/bridge/MvCefV8HandlerWelcomeDialog.h"

const std::vector<const TBridgeInfo*>& Bridges() {
  static const std::vector<const TBridgeInfo*> bridges = {
      &WelcomeDialogBridge,
      &ThreeJsFrameBridge,
  };
  return bridges;
}
