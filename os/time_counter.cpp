/*
 * Drives the countdown from the timer ticks of a private message window, and checks the optional
 * whole-exchange limit on Start and on every tick.
 */
#include "os/time_counter.h"

#include "os/tick.h"

namespace os {
namespace {

constexpr WPARAM kTimerId = 1;

}  // namespace

TTimeCounter::TTimeCounter()
    : m_window([this](UINT msg, WPARAM id, LPARAM) -> LRESULT {
        // Other messages and other timer ids are ignored.
        if (msg == WM_TIMER && id == kTimerId) Tick();
        return 0;
      }) {}

void TTimeCounter::Start() {
  Remaining = TimeOut;
  if (LimitReached()) TimedOut = true;
  m_window.SetTimer(kTimerId, kIntervalMs);
}

void TTimeCounter::StartLimit(std::uint32_t ms) {
  m_limited = true;
  m_limitStart = GetTickCount();
  m_limitMs = ms;
}

bool TTimeCounter::LimitReached() const { return m_limited && Elapsed(m_limitStart) >= m_limitMs; }

void TTimeCounter::Stop() { m_window.KillTimer(kTimerId); }

bool TTimeCounter::Enabled() const { return m_window.HasTimer(kTimerId); }

// The timer keeps ticking until stopped; TimedOut stays set.
void TTimeCounter::Tick() {
  --Remaining;
  // Remaining keeps falling below 0 after the time-out; with TimeOut 60, the sixtieth tick brings
  // it to 0 and sets TimedOut.
  if (Remaining <= 0 || LimitReached()) TimedOut = true;
}

}  // namespace os
