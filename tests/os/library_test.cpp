/*
 * Tests a registry of modules. RegisterModule names a module and its exports, LoadLibrary finds a
 * module by name in any case, GetProcAddress looks exports up by their exact name, and FreeLibrary
 * succeeds only as often as the module was loaded.
 */
#include "os/library.h"

#include <gtest/gtest.h>

namespace os {
namespace {

int Answer() { return 42; }

TEST(Library, LoadsRegisteredModulesByNameInAnyCase) {
  RegisterModule("test.dll", {{"Answer", Export(&Answer)}});
  HMODULE module = LoadLibrary("TEST.DLL");
  ASSERT_GE(module, 32u);
  auto fn = reinterpret_cast<int (*)()>(GetProcAddress(module, "Answer"));
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn(), 42);
  // Export names are exact, as the platform's are.
  EXPECT_EQ(GetProcAddress(module, "answer"), nullptr);
  EXPECT_EQ(GetProcAddress(module, "Missing"), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_FALSE(FreeLibrary(module)) << "freed more often than loaded";
  UnregisterModule("test.dll");
  EXPECT_EQ(LoadLibrary("test.dll"), 0u);
  // Once the module is unregistered, its old handle finds nothing.
  EXPECT_EQ(GetProcAddress(module, "Answer"), nullptr);
}

TEST(Library, MissingModuleGivesNoHandle) {
  EXPECT_EQ(LoadLibrary("nothing-here.dll"), 0u);
  EXPECT_FALSE(FreeLibrary(0));
}

}  // namespace
}  // namespace os
