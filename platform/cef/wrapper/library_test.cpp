// Loading the runtime library, and the API before and after it is loaded.
#include "platform/cef/cef_library.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <dlfcn.h>
#endif

#include "platform/cef/cef_app.h"
#include "platform/cef/cef_test_support.h"
#include "platform/cef/wrapper/entry_table.h"
#include "platform/cef/wrapper/test_table.h"

namespace {

const std::string kLibDir = MORVIA_BIN_DIR "/cefLib";

// Every entry point must give its failure value, never touch the missing library.
void ExpectCleanFailures() {
  EXPECT_FALSE(CefIsLibraryLoaded());
  EXPECT_EQ(CefV8Value::CreateInt(7), nullptr);
  EXPECT_EQ(CefListValue::Create(), nullptr);
  EXPECT_EQ(CefProcessMessage::Create("a.b"), nullptr);
  EXPECT_EQ(CefCommandLine::CreateCommandLine(), nullptr);
  EXPECT_EQ(CefV8Context::GetCurrentContext(), nullptr);
  EXPECT_FALSE(cef_register_extension("v8/x", "var x = 1;", nullptr));
  char program[] = "MorviaWebHost";
  char* argv[] = {program};
  EXPECT_EQ(CefExecuteProcess(CefMainArgs(1, argv), nullptr), -1);
  EXPECT_FALSE(CefInitialize(CefMainArgs(1, argv), CefSettings(), nullptr));
  CefShutdown();
  EXPECT_EQ(CefTestCreateBrowser("app://ui/"), nullptr);
}

TEST(CefLibrary, MissingLibraryIsAnOrdinaryFailure) {
  ExpectCleanFailures();
  EXPECT_FALSE(CefLoadLibrary("/nonexistent/cefLib/"));
  EXPECT_NE(CefLibraryError().find(CefLibraryFileName()), std::string::npos) << CefLibraryError();
  // A folder without the library, and the bare name, which is not on the system's library path.
  EXPECT_FALSE(CefLoadLibrary(MORVIA_BIN_DIR));
  EXPECT_FALSE(CefLoadLibrary(""));
  EXPECT_FALSE(CefLibraryError().empty());
  ExpectCleanFailures();
}

// The runtime library needs the JavaScript engine: there is none to load on Windows.
#ifndef _WIN32
TEST(CefLibrary, LoadsOnceAndDetaches) {
  ASSERT_TRUE(CefLoadLibrary(kLibDir + "/")) << CefLibraryError();
  EXPECT_TRUE(CefLibraryError().empty());
  EXPECT_TRUE(CefLoadLibrary("/nonexistent"));  // already loaded: stays loaded
  CefRefPtr<CefListValue> list = CefListValue::Create();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->SetInt(0, 7));
  EXPECT_EQ(list->GetInt(0), 7);

  // Objects made by the library outlive the detach; new calls fail again.
  CefUnloadLibrary();
  ExpectCleanFailures();
  EXPECT_EQ(list->GetInt(0), 7);
  EXPECT_TRUE(CefLoadLibrary(kLibDir));
}

// The library exports its two tables, each of the version this wrapper was built for; the test
// table is a symbol of its own, so the entry table programs use carries nothing for tests.
TEST(CefLibrary, ExportsTheEntryTableAndTheTestTable) {
  void* handle = dlopen((kLibDir + "/" + CefLibraryFileName()).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  ASSERT_NE(handle, nullptr) << dlerror();
  auto entries = reinterpret_cast<CefEntryTableFunction>(dlsym(handle, MORVIA_CEF_ENTRY_SYMBOL));
  ASSERT_NE(entries, nullptr);
  EXPECT_EQ(entries()->version, kCefEntryTableVersion);
  EXPECT_EQ(entries()->size, sizeof(CefEntryTable));
  auto tests = reinterpret_cast<CefTestTableFunction>(dlsym(handle, MORVIA_CEF_TEST_SYMBOL));
  ASSERT_NE(tests, nullptr);
  EXPECT_EQ(tests()->version, kCefTestTableVersion);
  EXPECT_EQ(tests()->size, sizeof(CefTestTable));
  dlclose(handle);
}
#endif

}  // namespace
