#include "platform/timer_manager.h"

#include <gtest/gtest.h>

#include "os/tick.h"

namespace platform {
namespace {

TEST(TimerManager, ItemsKeepFiringAcrossTheWrapOfTheTickCount) {
  os::ManualTickSource clock(0xFFFFFFFFu - 400);
  os::ScopedTickSource installed(&clock);
  TimerManager timers;
  timers.SetEnabled(true);
  std::vector<std::uint32_t> fired;
  timers.AddTimer(true, 300, [&](TimerItem&) { fired.push_back(clock.Now()); });
  EXPECT_EQ(timers.TimerPeriod(), 150u);
  for (int tick = 0; tick < 8; ++tick) {
    clock.Advance(150);
    timers.Tick();
  }
  const std::vector<std::uint32_t> expected = {0xFFFFFFFFu - 100, 199, 499, 799};
  EXPECT_EQ(fired, expected);
}

TEST(TimerManager, TicksAtTheShortestPeriodUpTo150MsAndStopsWhenIdle) {
  os::ManualTickSource clock(5000);
  os::ScopedTickSource installed(&clock);
  TimerManager timers;
  timers.SetEnabled(true);
  EXPECT_FALSE(timers.TimerRunning());
  TimerItem* slow = timers.AddTimer(true, 1000, [](TimerItem&) {});
  EXPECT_TRUE(timers.TimerRunning());
  EXPECT_EQ(timers.TimerPeriod(), 150u);
  TimerItem* fast = timers.AddTimer(false, 70, [](TimerItem&) {});
  TimerItem* silent = timers.AddTimer(true, 10, nullptr);  // no handler: does not count
  EXPECT_EQ(timers.TimerPeriod(), 150u);
  fast->SetEnabled(true);
  EXPECT_EQ(timers.TimerPeriod(), 70u);
  fast->SetEnabled(false);
  slow->SetEnabled(false);
  EXPECT_FALSE(timers.TimerRunning()) << "an idle manager must not wake the program";
  (void)silent;
}

}  // namespace
}  // namespace platform
