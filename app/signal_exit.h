#pragma once

#include <QtCore/QObject>
#include <functional>

class QSocketNotifier;

// Turns SIGTERM and SIGINT (a desktop ending its session, Ctrl+C) into a call
// on the event loop. The handler only writes a byte to a pipe; the work is
// done when the loop reads it, where anything may be called safely.
namespace app {

class SignalExit : public QObject {
  Q_OBJECT

 public:
  explicit SignalExit(std::function<void()> onSignal);
  ~SignalExit() override;

 private:
  std::function<void()> m_onSignal;
  QSocketNotifier* m_notifier = nullptr;
};

}  // namespace app
