#include "net/time_counter.h"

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
  m_window.SetTimer(kTimerId, kIntervalMs);
}

void TTimeCounter::Stop() { m_window.KillTimer(kTimerId); }

bool TTimeCounter::Enabled() const { return m_window.HasTimer(kTimerId); }

// The timer keeps ticking until stopped; TimedOut stays set.
void TTimeCounter::Tick() {
  --Remaining;
  if (Remaining <= 0) TimedOut = true;
}

}  // namespace net
