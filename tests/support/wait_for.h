#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <functional>

namespace testsupport {

// Handles events, sleeping on the event loop, until done() or timeoutMs have
// passed; returns done(). For tests that must not hang when a message never
// comes. A short tick also wakes it for conditions that another thread changes.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
  constexpr int kTickMs = 5;
  bool expired = false;
  QObject context;
  QTimer::singleShot(timeoutMs, Qt::PreciseTimer, &context, [&] { expired = true; });
  QTimer tick;
  tick.start(kTickMs);
  while (!done() && !expired) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return done();
}

// Handles events for ms milliseconds.
inline void Pump(int ms) {
  WaitFor([] { return false; }, ms);
}

}  // namespace testsupport
