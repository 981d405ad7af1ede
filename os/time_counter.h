#pragma once

#include <cstdint>

#include "os/message_window.h"

// The one-second countdown behind every time-out of the transport and the
// dial-up manager: a window timer that, once started, counts Remaining down
// each second and sets TimedOut when it reaches 0. A wait that sleeps on the event loop is woken by
// the tick that ends it.
namespace os {

class TTimeCounter {
 public:
  static constexpr int kDefaultTimeOut = 60;  // seconds
  static constexpr UINT kIntervalMs = 1000;

  TTimeCounter();
  TTimeCounter(const TTimeCounter&) = delete;
  TTimeCounter& operator=(const TTimeCounter&) = delete;

  // Remaining := TimeOut and the timer runs (again from a full second).
  // TimedOut is left as it is.
  void Start();
  void Stop();
  bool Enabled() const;

  // A bound on a whole exchange, apart from the one on each wait, which
  // every piece of data restarts: once ms have passed on the tick source
  // (os/tick.h) since StartLimit, Start and every tick set TimedOut.
  void StartLimit(std::uint32_t ms);
  void StopLimit() { m_limited = false; }

  int Remaining = 0;
  int TimeOut = kDefaultTimeOut;
  bool TimedOut = false;

 private:
  void Tick();
  bool LimitReached() const;

  MessageWindow m_window;
  bool m_limited = false;
  std::uint32_t m_limitStart = 0;
  std::uint32_t m_limitMs = 0;
};

}  // namespace os
