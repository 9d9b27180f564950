// The host's start when the framework library cannot be loaded.
#include <gtest/gtest.h>

#include "platform/cefcomponent/cef_application.h"
#include "webhost/bootstrap/MvCefLoader.h"

namespace {

TEST(LoaderWithoutLibrary, FailedStartLeavesNoApplicationObject) {
  TCefLoader::startMainProcess("/data/", "de-DE");
  EXPECT_EQ(GlobalCEFApp, nullptr);
}

}  // namespace
