#pragma once

#include <QtWidgets/QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "check/tray_display.h"
#include "check/tray_state.h"
#include "os/application.h"
#include "platform/go_to_web.h"
#include "platform/just_one32.h"
#include "platform/ras_dialer.h"
#include "platform/tray_icon.h"

class QAction;
class QTimer;

// The tray controller (TForm3), the program's main form. It is never put on
// the screen: it carries the tray icon, the three timers that drive the
// program and the tray menu, starts the mail check, and turns the outcome of a
// check into the tray's new-mail or no-mail display.
namespace app {

class DecoratedMenu;
class TForm1;
class TForm2;
class TForm9;

// Its tray state (TrayState) is shared with the check cycle.
class TForm3 : public QWidget, public os::Form, public check::TrayState {
  Q_OBJECT

 public:
  using CheckCycleFn = std::function<void(TForm3&)>;

  static constexpr const char* kTitle = check::kIdleHint;
  // Where " Visit Our Web-Site" goes.
  static constexpr char kWebSite[] = "https://example.org/inboxer/";

  // The dialer is the program's dial-up component; tests give their own.
  explicit TForm3(std::unique_ptr<platform::RasDialer> dialer = nullptr);
  ~TForm3() override;

  bool IsLoading() const override { return m_loading; }

  // Components, in the form's order.
  std::unique_ptr<platform::TrayIcon> TrayIcon;
  // What the icon shows and the player plays, for the check and the windows.
  std::unique_ptr<check::TrayDisplay> Display;
  QTimer* Timer1;
  std::unique_ptr<platform::RasDialer> RasDialer;
  // Created before every other component: a second copy ends in its
  // constructor (platform::ESecondCopy), before anything reaches the screen
  // or the tray.
  std::unique_ptr<platform::TJustOne32> SingleInstanceGuard;
  QTimer* Timer2;
  QTimer* Timer6;
  DecoratedMenu* PopupMenu1;
  QAction* CheckEmail1;
  QAction* Options1;
  QAction* ViewMessageHeader1;
  QAction* AboutUs1;
  QAction* Exit1;

  // The other windows, created after this one at start-up.
  TForm2* NewMailWindow = nullptr;
  TForm1* OptionsWindow = nullptr;
  TForm9* ConnectingWindow = nullptr;

  // One check over all accounts; Timer1Timer runs it.
  CheckCycleFn CheckCycle;
  // Opens the web site when the desktop cannot.
  std::unique_ptr<platform::TGoToWeb> GoToWeb1;

  void FormShow();
  void Timer1Timer();
  void Timer2Timer();
  void Timer6Timer();
  void TrayIconClick();
  void PopupMenu1Popup();
  void TrayIconDblClick();
  void TrayIconMouseEnter();
  void nreset();
  void CheckEmail1Click();
  void Options1Click();
  void ViewMessageHeader1Click();
  void AboutUs1Click();
  void Exit1Click();
  // A later start of the program asks for this one: its open windows come
  // forward, restored when minimised.
  void SingleInstanceGuardBringForward();

  // The image resource of the second new-mail frame for a count.

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool m_loading = true;
};

}  // namespace app
