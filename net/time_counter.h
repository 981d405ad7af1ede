#pragma once

#include "os/message_window.h"

// The one-second countdown behind every time-out of the transport: a window
// timer that, once started, counts Remaining down each second and sets
// TimedOut when it reaches 0. A wait that sleeps on the event loop is woken by
// the tick that ends it.
namespace net {

class TTimeCounter {
 public:
  static constexpr int kDefaultTimeOut = 60;  // seconds
  static constexpr os::UINT kIntervalMs = 1000;

  TTimeCounter();
  TTimeCounter(const TTimeCounter&) = delete;
  TTimeCounter& operator=(const TTimeCounter&) = delete;

  // Remaining := TimeOut and the timer runs (again from a full second).
  // TimedOut is left as it is.
  void Start();
  void Stop();
  bool Enabled() const;

  int Remaining = 0;
  int TimeOut = kDefaultTimeOut;
  bool TimedOut = false;

 private:
  void Tick();

  os::MessageWindow m_window;
};

}  // namespace net
