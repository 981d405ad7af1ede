/*
 * Checks that LoadIcon finds each program icon by name in any letter case and maps it to the
 * ":/icons/" resource of the upper-cased name. It hands out one handle per image and returns 0 for
 * an unknown or empty name. LoadIconFile throws EFOpenError for a missing file.
 */
#include <gtest/gtest.h>

#include "base/exception.h"
#include "os/shell.h"

namespace os {
namespace {

TEST(IconResources, EveryIconOfTheProgramLoadsByItsUpperCasedName) {
  const char* names[] = {"CICON", "DICON", "EICON", "FICON", "HOTICON", "GICON", "HICON", "IICON",
                         "JICON", "KICON", "LICON", "MICON", "NICON",   "OICON", "PICON", "RICON"};
  for (const char* name : names) {
    const HICON icon = LoadIcon(name);
    EXPECT_NE(icon, 0u) << name;
    EXPECT_EQ(IconSource(icon), std::string(":/icons/") + name);
  }
  EXPECT_EQ(LoadIcon("hotIcon"), LoadIcon("HOTICON")) << "one image, one handle";
  EXPECT_NE(LoadIcon("CICON"), LoadIcon("DICON"));
  EXPECT_EQ(LoadIcon("NOSUCHICON"), 0u);
  EXPECT_EQ(LoadIcon(""), 0u);
  EXPECT_THROW(LoadIconFile("/nonexistent/x.ico"), base::EFOpenError);
}

}  // namespace
}  // namespace os
