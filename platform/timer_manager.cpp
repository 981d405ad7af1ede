#include "platform/timer_manager.h"

#include <algorithm>

#include "os/tick.h"

namespace platform {
namespace {

// The event loop catches up on a late tick by firing the next one early, so a
// tick may come a few milliseconds short of its period. A coarse tick count
// hid that; the slack keeps a 150 ms item firing on every 150 ms tick.
constexpr std::uint32_t kLateTickSlackMs = 10;

}  // namespace

void TimerItem::SetInterval(std::uint32_t ms) {
  if (ms == m_interval) return;
  m_interval = ms;
  if (m_enabled) m_manager.Recalculate();
}

void TimerItem::SetEnabled(bool enabled) {
  if (enabled == m_enabled) return;
  m_enabled = enabled;
  m_manager.Recalculate();
}

TimerManager::TimerManager()
    : m_window([this](os::UINT msg, os::WPARAM wParam, os::LPARAM) -> os::LRESULT {
        if (msg == os::WM_TIMER && wParam == kTimerId) Tick();
        return 0;
      }) {}

TimerManager::~TimerManager() { m_window.KillTimer(kTimerId); }

void TimerManager::SetEnabled(bool enabled) {
  if (enabled == m_enabled) return;
  m_enabled = enabled;
  if (m_enabled) {
    Recalculate();
  } else {
    m_window.KillTimer(kTimerId);
  }
}

TimerItem* TimerManager::AddTimer(bool enabled, std::uint32_t intervalMs,
                                  TimerItem::Handler handler) {
  auto item = std::unique_ptr<TimerItem>(new TimerItem(*this));
  item->m_enabled = enabled;
  item->m_interval = intervalMs;
  item->OnTimer = std::move(handler);
  TimerItem* added = item.get();
  m_items.push_back(std::move(item));
  if (enabled) Recalculate();
  return added;
}

void TimerManager::Recalculate() {
  if (!m_enabled) return;
  m_window.KillTimer(kTimerId);
  m_nextTick = 0;
  bool someRuns = false;
  std::uint32_t base = kBaseTickMs;
  const std::uint32_t now = os::GetTickCount();
  for (const auto& item : m_items) {
    if (!item->m_enabled || !item->OnTimer) continue;
    someRuns = true;
    base = std::min(base, item->m_interval);
    item->m_lastFired = now;
  }
  if (someRuns) {
    // A zero period would tick without pause; one millisecond is the shortest.
    m_period = std::max<std::uint32_t>(base, 1);
    Schedule(now);
  }
}

void TimerManager::Schedule(std::uint32_t now) {
  // Items fire only on ticks of the period, but a tick at which no item is due
  // does nothing: the timer sleeps through to the first tick that fires one.
  // Items fire on the same ticks as before, with no wake-ups in between.
  std::uint32_t ticks = 0;
  for (const auto& item : m_items) {
    if (!item->m_enabled || !item->OnTimer) continue;
    const std::uint32_t elapsed = now - item->m_lastFired;
    const std::uint32_t wait = elapsed + kLateTickSlackMs < item->m_interval
                                   ? item->m_interval - kLateTickSlackMs - elapsed
                                   : 0;
    const std::uint32_t itemTicks = std::max<std::uint32_t>(1, (wait + m_period - 1) / m_period);
    ticks = ticks == 0 ? itemTicks : std::min(ticks, itemTicks);
  }
  if (ticks == 0) {
    m_window.KillTimer(kTimerId);
    m_nextTick = 0;
    return;
  }
  m_nextTick = ticks * m_period;
  m_armedAt = now;
  m_window.SetTimer(kTimerId, m_nextTick);
}

void TimerManager::Tick() {
  // One reading for the whole tick: the time a handler takes does not push its
  // item's next firing a tick later.
  const std::uint32_t now = os::GetTickCount();
  // Items added by a handler wait for the next tick.
  const std::size_t count = m_items.size();
  for (std::size_t i = 0; i < count && i < m_items.size(); ++i) {
    TimerItem& item = *m_items[i];
    if (!item.m_enabled || !item.OnTimer) continue;
    // Unsigned difference: right across the wrap of the tick count.
    const std::uint32_t elapsed = now - item.m_lastFired;
    if (elapsed + kLateTickSlackMs < item.m_interval) continue;
    TimerItem::Handler handler = item.OnTimer;  // the handler may replace itself
    handler(item);
    item.m_lastFired = now;
  }
  if (m_enabled) Schedule(now);
}

}  // namespace platform
