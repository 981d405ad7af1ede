/*
 * TForm3 is the hidden main form that carries the tray program. Its constructor builds the tray
 * icon, timers, dialer and popup menu and connects their events to the handlers. The first
 * requested show starts Timer2, a one-time step that hides the application and, if the settings
 * ask, starts a check. Every check request goes through Timer1Timer to CheckCycle. Timer6 shows
 * whatever the pending flags hold, using TotalNew and LastCheckTime. OptionsWindow and
 * NewMailWindow are dereferenced without a check, so they must be set before the first show, timer
 * or click.
 */
#include "app/tray_controller.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QCursor>
#include <QtGui/QShowEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include "app/connecting_window.h"
#include "app/decorated_menu.h"
#include "app/new_mail_window.h"
#include "app/options_window.h"
#include "base/strings.h"
#include "check/ansi_text.h"
#include "os/shell.h"

namespace app {
namespace {

constexpr int kStoredCheckIntervalMs = 10176;  // replaced by the settings before the loop runs
constexpr int kStepDelayMs = 500;              // start-up step and notification step
// The x that FormShow moves the form to, far past the width of any screen.
constexpr int kOffScreenLeft = 100000;
// Gap in pixels between the pointer and the menu's right edge.
constexpr int kMenuCursorOffset = 5;

QTimer* MakeTimer(QObject* owner, const char* name, int intervalMs) {
  auto* timer = new QTimer(owner);
  timer->setObjectName(QString::fromLatin1(name));
  timer->setInterval(intervalMs);
  return timer;
}

QAction* MakeItem(DecoratedMenu* menu, const char* name, const char* caption,
                  DecoratedMenu::Picture picture) {
  QAction* item =
      menu->addAction(DecoratedMenu::PictureIcon(picture), QString::fromLatin1(caption));
  item->setObjectName(QString::fromLatin1(name));
  return item;
}

}  // namespace

TForm3::TForm3(std::unique_ptr<platform::RasDialer> dialer) {
  setObjectName(QStringLiteral("TForm3"));
  setWindowTitle(QString::fromLatin1(kTitle));
  // The form only carries the program: shown, it reaches no screen.
  setAttribute(Qt::WA_DontShowOnScreen);

  SingleInstanceGuard = std::make_unique<platform::TJustOne32>();
  SingleInstanceGuard->OnBringForward = [this](platform::TJustOne32&) {
    SingleInstanceGuardBringForward();
  };
  TrayIcon = std::make_unique<platform::TrayIcon>(this);
  // The player is looked up through OptionsWindow at each call, not when the form is built, since
  // OptionsWindow is not set by this constructor.
  Display = std::make_unique<check::TrayIconDisplay>(
      *TrayIcon, [this]() -> platform::TPlayerWave& { return OptionsWindow->PlayerWave(); });
  Timer1 = MakeTimer(this, "Timer1", kStoredCheckIntervalMs);
  // A dialer given by the caller replaces the built-in one.
  RasDialer = dialer ? std::move(dialer) : std::make_unique<platform::RasDialer>();
  GoToWeb1 = std::make_unique<platform::TGoToWeb>();
  Timer2 = MakeTimer(this, "Timer2", kStepDelayMs);
  Timer6 = MakeTimer(this, "Timer6", kStepDelayMs);
  PopupMenu1 = new DecoratedMenu(QStringLiteral("VIB-Hot 1.55"), this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  using Picture = DecoratedMenu::Picture;
  CheckEmail1 = MakeItem(PopupMenu1, "CheckEmail1", " Check HotMail", Picture::Check);
  Options1 = MakeItem(PopupMenu1, "Options1", " Options", Picture::Options);
  ViewMessageHeader1 =
      MakeItem(PopupMenu1, "ViewMessageHeader1", " View Message Header", Picture::Header);
  // PopupMenu1Popup enables this item again at each opening, depending on the count of new mail.
  ViewMessageHeader1->setEnabled(false);
  AboutUs1 = MakeItem(PopupMenu1, "AboutUs1", " Visit Our Web-Site", Picture::Web);
  Exit1 = MakeItem(PopupMenu1, "Exit1", " Exit Inboxer", Picture::Exit);

  // The form's stored properties.
  TrayIcon->SetHint(kTitle);
  TrayIcon->SetActive(true);
  TrayIcon->OnClick = [this](platform::TrayIcon&) { TrayIconClick(); };
  TrayIcon->OnDblClick = [this](platform::TrayIcon&) { TrayIconDblClick(); };
  TrayIcon->OnMouseEnter = [this](platform::TrayIcon&, platform::TShiftState, int, int) {
    TrayIconMouseEnter();
  };
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
  connect(Timer6, &QTimer::timeout, this, [this] { Timer6Timer(); });
  connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
  connect(CheckEmail1, &QAction::triggered, this, [this] { CheckEmail1Click(); });
  connect(Options1, &QAction::triggered, this, [this] { Options1Click(); });
  connect(ViewMessageHeader1, &QAction::triggered, this, [this] { ViewMessageHeader1Click(); });
  connect(AboutUs1, &QAction::triggered, this, [this] { AboutUs1Click(); });
  connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
  RasDialer->OnStatusChange = [this](platform::RasDialer&, const std::string& status) {
    if (ConnectingWindow) ConnectingWindow->Label1->setText(check::FromAnsi(status));
  };
  RasDialer->OnDisconnected = [this](platform::RasDialer&) {
    if (ConnectingWindow) {
      ConnectingWindow->Label1->setText(QStringLiteral("Disconnected!"));
      ConnectingWindow->close();
    }
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  };
  m_loading = false;
  // Loaded comes last, after every stored property and handler has been set.
  TrayIcon->Loaded();

  // FormCreate
  FirstShow = true;
  ByHand = false;
}

TForm3::~TForm3() = default;

void TForm3::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // FormShow runs only for a show the program asks for, not for one the window system reports on
  // its own.
  if (!event->spontaneous()) FormShow();
}

void TForm3::FormShow() {
  const os::HICON icon = os::LoadIcon("CICON");
  TrayIcon->SetIcon(icon);
  TrayIcon->SetDisabledIcon(icon);
  TrayIcon->Animation().SetOptions(platform::aoIconsInExe);
  Display->ShowIdle();
  // Only x changes, so the form stays off every screen even though Qt counts it as shown.
  move(kOffScreenLeft, y());
  NewMailShown = false;
  // FirstShow keeps the start-up step to the first show alone.
  if (FirstShow) {
    Timer2->start();
    FirstShow = false;
  }
}

void TForm3::Timer1Timer() {
  // With no CheckCycle set, a check request does nothing.
  if (CheckCycle) CheckCycle(*this);
}

void TForm3::Timer2Timer() {
  // The timer is stopped first, so the start-up step runs once.
  Timer2->stop();
  os::Application& app = os::App();
  app.ShowWindow(os::SW_HIDE);
  TrayIcon->MinimizeApp();
  app.Minimize();
  if (OptionsWindow->LiveSettings().StartCheck) Timer1Timer();
}

void TForm3::Timer6Timer() {
  // Timer6 also fires only once per start. Each flag is cleared before its action, so one finished
  // check is shown once. With TotalNew at 3, the label reads "You have 3 new E-mail !!".
  Timer6->stop();
  const Settings& settings = OptionsWindow->LiveSettings();
  const std::string count = base::IntToStr(TotalNew);
  if (NewMailPending) {
    NewMailPending = false;
    NewMailWindow->Label1->setText(check::FromAnsi("You have " + count + " new E-mail !!"));
    Display->ShowNewMail(TotalNew, LastCheckTime);
    NewMailShown = true;
    // The check timer starts again only after the result is shown, and only with AutoCheck on.
    if (settings.AutoCheck) Timer1->start();
  }
  if (SoundPending) {
    SoundPending = false;
    Display->PlaySound(settings.Playfile, settings.Loopcheck);
  }
  if (NoMailPending) {
    NoMailPending = false;
    Display->ShowNoMail(LastCheckTime);
    if (settings.AutoCheck) Timer1->start();
  }
}

void TForm3::TrayIconClick() {
  // With the pointer at x 800 and a menu 150 pixels wide, the menu's left edge goes to 645 and its
  // right edge to 795.
  const QPoint cursor = QCursor::pos();
  os::App().SetForegroundWindow();
  // A desktop that pops the icon's menu itself has done so already.
  if (PopupMenu1->isVisible()) return;
  // The menu's right edge sits at the pointer, as a right-aligned menu does.
  const int right = cursor.x() - kMenuCursorOffset;
  // popup() returns at once; a Qt menu closes itself when the pointer leaves
  // it for a click elsewhere, so no message needs to follow it.
  PopupMenu1->popup(QPoint(right - PopupMenu1->sizeHint().width(), cursor.y()));
}

void TForm3::PopupMenu1Popup() { ViewMessageHeader1->setEnabled(TotalNew > 0); }

// Shown new mail comes first, then a check if DbClickCheck is set; otherwise the options window
// opens.
void TForm3::TrayIconDblClick() {
  if (NewMailShown) {
    os::App().SetForegroundWindow();
    NewMailWindow->ShowFirstRow();
    return;
  }
  if (OptionsWindow->LiveSettings().DbClickCheck) {
    // The new-mail window is hidden before a check that may fill it again.
    NewMailWindow->hide();
    CheckEmail1Click();
    return;
  }
  os::App().SetForegroundWindow();
  Options1Click();
}

void TForm3::TrayIconMouseEnter() { nreset(); }

void TForm3::nreset() { Display->StopSound(); }

void TForm3::CheckEmail1Click() {
  // ByHand marks the check as asked for from the menu or a double-click rather than from the
  // timer.
  ByHand = true;
  Timer1Timer();
}

void TForm3::Options1Click() {
  OptionsWindow->show();
  OptionsWindow->raise();
  OptionsWindow->activateWindow();
}

void TForm3::ViewMessageHeader1Click() { NewMailWindow->ShowFirstRow(); }

void TForm3::AboutUs1Click() {
  constexpr std::intptr_t kShellFailed = 32;  // results up to this are errors
  // A result of 32 or less counts as a failure, and TGoToWeb is then tried with the same address.
  if (os::ShellExecute(0, "Open", kWebSite, "", "", os::SW_SHOW) <= kShellFailed) {
    GoToWeb1->Url = kWebSite;
    GoToWeb1->Go();
  }
}

void TForm3::Exit1Click() {
  // Only a connection the dialer made itself is hung up before the form closes.
  if (RasDialer->OwnConnection()) RasDialer->HangUp();
  close();
}

void TForm3::SingleInstanceGuardBringForward() {
  // The options window last: it is the one a user edits in.
  for (QWidget* window :
       {static_cast<QWidget*>(NewMailWindow), static_cast<QWidget*>(OptionsWindow)}) {
    // Hidden windows stay hidden; a minimized one is restored before it is raised.
    if (window == nullptr || !window->isVisible()) continue;
    if (window->isMinimized()) window->showNormal();
    window->raise();
    window->activateWindow();
  }
}

void TForm3::closeEvent(QCloseEvent* event) {
  // TrayCheck's event filter has already seen this close and aborted any running check, so the
  // quit cannot be held up by it.
  QWidget::closeEvent(event);
  // Closing the main form ends the program.
  QCoreApplication::quit();
}

}  // namespace app
