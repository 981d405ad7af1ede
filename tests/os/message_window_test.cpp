/*
 * Tests MessageWindow, which passes the messages posted or sent to its handle on to a handler, and
 * tests its timers and the WaitUntil helper. Posting queues the message and returns at once, and
 * delivery happens on the event loop. Send reaches the handler before it returns. A destroyed
 * window's handle refuses further posts.
 */
#include "os/message_window.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <thread>
#include <vector>

#include "os/message_loop.h"
#include "tests/support/wake_counter.h"

namespace os {
namespace {

struct Received {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Received&) const = default;
};

TEST(MessageWindow, DeliversPostedMessagesInOrderThroughTheEventLoop) {
  std::vector<Received> got;
  MessageWindow window([&](UINT m, WPARAM w, LPARAM l) -> LRESULT {
    got.push_back({m, w, l});
    return 0;
  });
  ASSERT_TRUE(PostMessage(window.Handle(), WM_USER + 148, 1, MakeLParam(0, 11001)));
  ASSERT_TRUE(PostMessage(window.Handle(), WM_USER + 150, 2, 3));
  EXPECT_TRUE(got.empty()) << "posting must not call the handler at once";
  WaitUntil([&] { return got.size() == 2; });
  EXPECT_EQ(got[0], (Received{WM_USER + 148, 1, MakeLParam(0, 11001)}));
  // HiWord recovers the 11001 that MakeLParam(0, 11001) packed into the high word.
  EXPECT_EQ(HiWord(static_cast<std::uintptr_t>(got[0].lParam)), 11001);
  EXPECT_EQ(got[1], (Received{WM_USER + 150, 2, 3}));
  // Send runs the handler before it returns, so the next line already sees a third entry.
  EXPECT_EQ(window.Send(WM_NULL, 0, 0), 0);
  EXPECT_EQ(got.size(), 3u);
}

TEST(MessageWindow, MessagesForAGoneWindowAreDropped) {
  HWND handle = 0;
  {
    MessageWindow window([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    handle = window.Handle();
    EXPECT_TRUE(IsWindow(handle));
    // Queued while alive, delivered never: the window dies first.
    PostMessage(handle, WM_USER, 0, 0);
  }
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_FALSE(PostMessage(handle, WM_USER, 0, 0));
  // The message queued before destruction is processed here and must reach no handler.
  ProcessMessages();
}

TEST(MessageWindow, AcceptsMessagesFromOtherThreads) {
  int count = 0;
  MessageWindow window([&](UINT, WPARAM, LPARAM) -> LRESULT { return ++count; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([h = window.Handle()] {
      for (int i = 0; i < 100; ++i) PostMessage(h, WM_USER, 0, 0);
    });
  }
  for (auto& t : threads) t.join();
  // Four threads post 100 messages each; all 400 must arrive, none lost to the concurrent posting.
  WaitUntil([&] { return count == 400; });
  EXPECT_EQ(count, 400);
}

TEST(MessageWindow, WindowTimerTicksUntilKilled) {
  int ticks = 0;
  MessageWindow window([&](UINT m, WPARAM w, LPARAM) -> LRESULT {
    if (m == WM_TIMER && w == 7) ++ticks;
    return 0;
  });
  window.SetTimer(7, 20);
  EXPECT_TRUE(window.HasTimer(7));
  WaitUntil([&] { return ticks >= 3; });
  window.KillTimer(7);
  EXPECT_FALSE(window.HasTimer(7));
  int after = ticks;
  QElapsedTimer clock;
  clock.start();
  bool done = false;
  // The single-shot is tied to the window and gives 100 ms in which no tick may arrive after
  // KillTimer.
  QTimer::singleShot(100, &window, [&] { done = true; });
  WaitUntil([&] { return done; });
  EXPECT_EQ(ticks, after);
}

TEST(WaitUntil, SleepsOnTheEventLoopInsteadOfSpinning) {
  bool done = false;
  QObject context;
  QTimer::singleShot(1000, Qt::PreciseTimer, &context, [&] { done = true; });
  QElapsedTimer wall;
  wall.start();
  testsupport::WakeCounter turns;
  WaitUntil([&] { return done; });
  std::printf("a %.1f s wait turned the event loop %d times\n",
              static_cast<double>(wall.elapsed()) / 1000.0, turns.Count());
  EXPECT_GE(wall.elapsed(), 900);
  // Sleeping, it wakes for the timer and little else; spinning, it would turn
  // thousands of times in that second, however loaded the machine.
  EXPECT_LT(turns.Count(), 50) << "the wait spun instead of sleeping";
}

}  // namespace
}  // namespace os
