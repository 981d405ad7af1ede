/*
 * Tests check that a ManualTickSource installed for a scope drives GetTickCount, and that Elapsed
 * measures time across the 32-bit wrap.
 */
#include "os/tick.h"

#include <gtest/gtest.h>

namespace os {
namespace {

TEST(Tick, ElapsedTimeSurvivesTheWrap) {
  ManualTickSource clock(0xFFFFFF00u);
  ScopedTickSource use(&clock);
  std::uint32_t start = GetTickCount();
  clock.Advance(0x200);  // past 2^32
  // After the wrap the raw count is below start, yet Elapsed gives 0x200 because the unsigned
  // difference wraps too.
  EXPECT_LT(GetTickCount(), start);
  EXPECT_EQ(Elapsed(start), 0x200u);
}

TEST(Tick, ScopedSourceRestoresTheClock) {
  std::uint32_t real = GetTickCount();
  {
    ManualTickSource clock(5);
    ScopedTickSource use(&clock);
    EXPECT_EQ(GetTickCount(), 5u);
  }
  // Had the manual clock stayed installed, 5 minus the real count would wrap to a huge value and
  // fail this bound.
  EXPECT_LT(Elapsed(real), 60000u);
}

}  // namespace
}  // namespace os
