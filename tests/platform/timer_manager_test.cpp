/*
 * Drives TimerManager with a hand-moved tick source to pin how it paces its timer. The tick period
 * follows the shortest enabled interval that has a handler, capped at 150 ms. NextTickMs says how
 * long to sleep until the next item is due.
 */
#include "platform/timer_manager.h"

#include <gtest/gtest.h>

#include "os/tick.h"

namespace platform {
namespace {

TEST(TimerManager, ItemsKeepFiringAcrossTheWrapOfTheTickCount) {
  // The clock starts 400 ms before the 32-bit tick count wraps. The second Tick is at 0xFFFFFFFF -
  // 100 and fires. The fourth is at 0xFFFFFFFF + 200, which wraps to 199, and fires 300 ms after
  // the previous one.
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
  // silent is still enabled, yet without a handler it keeps nothing running.
  slow->SetEnabled(false);
  EXPECT_FALSE(timers.TimerRunning()) << "an idle manager must not wake the program";
  (void)silent;
}

TEST(TimerManager, SleepsThroughTicksThatFireNothing) {
  os::ManualTickSource clock(0);
  os::ScopedTickSource installed(&clock);
  TimerManager timers;
  timers.SetEnabled(true);
  struct Case {
    std::uint32_t interval;
    std::uint32_t firesEvery;  // rounded up to the 150 ms tick
  } cases[] = {{150, 150}, {400, 450}, {500, 600}, {1000, 1050}, {70, 70}};
  // Intervals over 150 ms round up to a whole number of ticks: 400 needs three ticks, so 450; 1000
  // needs seven, so 1050. Shorter ones are used as they are.
  for (const Case& c : cases) {
    std::vector<std::uint32_t> fired;
    const std::uint32_t start = clock.Now();
    TimerItem* item = timers.AddTimer(true, c.interval,
                                      [&](TimerItem&) { fired.push_back(clock.Now() - start); });
    for (int wakeUp = 0; wakeUp < 3; ++wakeUp) {
      EXPECT_EQ(timers.NextTickMs(), c.firesEvery) << c.interval << " ms: one wake-up per firing";
      clock.Advance(timers.NextTickMs());
      timers.Tick();
    }
    EXPECT_EQ(fired,
              (std::vector<std::uint32_t>{c.firesEvery, 2 * c.firesEvery, 3 * c.firesEvery}));
    // Disabled so the next case measures its item alone.
    item->SetEnabled(false);
  }
  // Two items: the timer wakes for whichever is due first.
  timers.AddTimer(true, 1000, [](TimerItem&) {});
  timers.AddTimer(true, 400, [](TimerItem&) {});
  EXPECT_EQ(timers.NextTickMs(), 450u);
}

}  // namespace
}  // namespace platform
