#pragma once
// Every bridge of the web host, in the order their extensions are registered (the welcome dialog's
// first). A new bridge is one file with its record and one line in bridge_registry.cpp.

#include <vector>

#include "webhost/bridge/bridge_info.h"

const std::vector<const TBridgeInfo*>& Bridges();
