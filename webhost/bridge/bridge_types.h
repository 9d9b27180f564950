#pragma once
// TypeScript declarations of a bridge, for page authors: the extension object with its events and
// their parameter types, the keys of the page's event object, and the page functions the host calls
// with their argument types. Generated from the bridge's record, so they cannot drift from it.

#include <string>

#include "webhost/bridge/bridge_info.h"

// The declaration file's name: "<className>.d.ts".
std::string TypesFileName(const TBridgeInfo& bridge);
// Its text.
std::string TypeDeclarations(const TBridgeInfo& bridge);
