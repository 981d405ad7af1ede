/*
 * Counts down TimeOut in ticks of a window timer and sets TimedOut when the count reaches zero or
 * when the optional wall-clock limit from StartLimit has passed. Start reloads the count and
 * checks the limit at once. Stop only kills the timer. Nothing here clears TimedOut or the limit,
 * so callers reset TimedOut themselves.
 */
#include "net/time_counter.h"

#include "os/tick.h"

namespace net {
namespace {

constexpr os::WPARAM kTimerId = 1;

}  // namespace

TTimeCounter::TTimeCounter()
    : m_window([this](os::UINT msg, os::WPARAM id, os::LPARAM) -> os::LRESULT {
        if (msg == os::WM_TIMER && id == kTimerId) Tick();
        return 0;
      }) {}

void TTimeCounter::Start() {
  Remaining = TimeOut;
  // A limit already past sets TimedOut before the first tick, so a wait that starts after it ends
  // on its first check.
  if (LimitReached()) TimedOut = true;
  m_window.SetTimer(kTimerId, kIntervalMs);
}

void TTimeCounter::StartLimit(std::uint32_t ms) {
  m_limited = true;
  m_limitStart = os::GetTickCount();
  m_limitMs = ms;
}

bool TTimeCounter::LimitReached() const {
  return m_limited && os::Elapsed(m_limitStart) >= m_limitMs;
}

void TTimeCounter::Stop() { m_window.KillTimer(kTimerId); }

bool TTimeCounter::Enabled() const { return m_window.HasTimer(kTimerId); }

// The timer keeps ticking until stopped; TimedOut stays set.
void TTimeCounter::Tick() {
  --Remaining;
  if (Remaining <= 0 || LimitReached()) TimedOut = true;
}

}  // namespace net
