#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "os/message_window.h"

// One window timer shared by all periodic work of the tray icon. Items fire on
// ticks of the shortest running period, but never longer than 150 ms, so a
// period is rounded up to whole ticks: 500 ms fires every 600 ms. The timer
// wakes the program only for a tick that fires an item, and is stopped when
// nothing runs, so an idle icon costs no wake-ups.
namespace platform {

class TimerManager;

class TimerItem {
 public:
  using Handler = std::function<void(TimerItem& sender)>;

  std::uint32_t Interval() const { return m_interval; }
  void SetInterval(std::uint32_t ms);
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool enabled);
  Handler OnTimer;

 private:
  friend class TimerManager;
  explicit TimerItem(TimerManager& manager) : m_manager(manager) {}

  TimerManager& m_manager;
  std::uint32_t m_interval = 0;
  bool m_enabled = false;
  std::uint32_t m_lastFired = 0;  // GetTickCount when it last fired or was rescheduled
};

class TimerManager {
 public:
  static constexpr std::uint32_t kBaseTickMs = 150;

  TimerManager();
  ~TimerManager();
  TimerManager(const TimerManager&) = delete;
  TimerManager& operator=(const TimerManager&) = delete;

  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool enabled);

  // A new item owned by the manager.
  TimerItem* AddTimer(bool enabled, std::uint32_t intervalMs, TimerItem::Handler handler);

  // Restarts the window timer for the items that run now, and the period of
  // every running item with it.
  void Recalculate();

  // The window timer, for a look from tests: whether it runs, the period of
  // its ticks, and how long it sleeps now until the next tick that fires.
  bool TimerRunning() const { return m_window.HasTimer(kTimerId); }
  std::uint32_t TimerPeriod() const { return m_period; }
  std::uint32_t NextTickMs() const { return m_nextTick; }
  std::uint32_t ArmedAt() const { return m_armedAt; }  // GetTickCount when it was set
  // One tick of the window timer, as its WM_TIMER delivers it.
  void Tick();

 private:
  static constexpr os::WPARAM kTimerId = 1;

  void Schedule(std::uint32_t now);

  bool m_enabled = false;
  std::uint32_t m_period = 0;
  std::uint32_t m_nextTick = 0;
  std::uint32_t m_armedAt = 0;
  std::vector<std::unique_ptr<TimerItem>> m_items;
  os::MessageWindow m_window;
};

}  // namespace platform
