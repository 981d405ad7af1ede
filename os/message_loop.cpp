/*
 * Drives the Qt event loop: once without blocking, or repeatedly, blocking for events, until a
 * predicate holds.
 */
#include "os/message_loop.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>

namespace os {

void ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void WaitUntil(const std::function<bool()>& done) {
  while (!done()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

}  // namespace os
