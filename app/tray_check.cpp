/*
 * Builds the tray program's check cycle. MakeTrayCheckCycle wraps one TrayCheck in the function
 * the tray controller calls. Each call gathers the controller's timers, dialer, grid and display,
 * and the options window's settings, profiles, table and data directory, into a CheckContext, then
 * runs the same CheckCycle over it. WidgetCheckDisplay carries the cycle's display requests to the
 * connecting window, the application cursor and the desktop beep.
 */
#include "app/tray_check.h"

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtWidgets/QApplication>
#include <memory>

#include "app/connecting_window.h"
#include "app/new_mail_window.h"
#include "app/options_window.h"
#include "check/ansi_text.h"
#include "check/check_cycle.h"

namespace app {
namespace {

// The connecting window, the hourglass and the beep of the desktop.
class WidgetCheckDisplay : public check::CheckDisplay {
 public:
  explicit WidgetCheckDisplay(TForm9* connecting) : m_connecting(connecting) {}

  void SetConnectingCaption(const std::string& caption) override {
    if (m_connecting) m_connecting->setWindowTitle(check::FromAnsi(caption));
  }
  void ShowConnecting() override {
    os::App().SetForegroundWindow();
    if (m_connecting) m_connecting->show();
  }
  void CloseConnecting() override {
    if (m_connecting) m_connecting->close();
  }
  void SetBusyCursor(bool busy) override {
    if (busy) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }
  }
  void Beep() override { QApplication::beep(); }

 private:
  TForm9* m_connecting;
};

class TrayCheck : public QObject {
 public:
  explicit TrayCheck(TForm3& trayApp) : m_trayApp(trayApp) { trayApp.installEventFilter(this); }

  void Run(TForm3& trayApp) {
    TForm1& options = *trayApp.OptionsWindow;
    // The display is built anew for each run, around whatever connecting window the form holds at
    // that moment.
    WidgetCheckDisplay display(trayApp.ConnectingWindow);
    check::CheckContext context{trayApp,
                                options.LiveSettings(),
                                options.Profiles(),
                                options.Table(),
                                trayApp.NewMailWindow->Grid,
                                *trayApp.Timer1,
                                *trayApp.Timer6,
                                *trayApp.RasDialer,
                                display,
                                options.DataDir(),
                                trayApp.Display.get(),
                                {},
                                {}};
    m_cycle.Run(context);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Returning false lets the close go on to the form, whose closeEvent quits; the abort comes
    // first because a filter sees the event before the form does.
    if (watched == &m_trayApp && event->type() == QEvent::Close) m_cycle.Abort();
    return false;
  }

 private:
  TForm3& m_trayApp;
  check::CheckCycle m_cycle;
};

}  // namespace

TForm3::CheckCycleFn MakeTrayCheckCycle(TForm3& trayApp) {
  // The TrayCheck is shared, so every copy of the returned function runs the same cycle, and it
  // lives as long as the last copy.
  auto check = std::make_shared<TrayCheck>(trayApp);
  return [check](TForm3& form) { check->Run(form); };
}

}  // namespace app
