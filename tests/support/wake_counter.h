#pragma once

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QObject>

namespace testsupport {

// Counts the turns of this thread's event loop while it lives: every
// processEvents call ends in one "awake", whether it slept first or not. A
// wait that sleeps turns a few times per event it gets; one that spins turns
// thousands of times a second however busy the machine is, which a share of
// processor time cannot tell apart from a loaded machine.
class WakeCounter {
 public:
  WakeCounter() {
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                     &m_context, [this] { ++m_count; });
  }
  int Count() const { return m_count; }

 private:
  QObject m_context;
  int m_count = 0;
};

}  // namespace testsupport
