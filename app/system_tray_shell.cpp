/*
 * Stands in for a shell's notification-area calls on a Qt desktop. NotifyIcon keeps one
 * QSystemTrayIcon per owner window and id in m_icons, and handles add, modify and delete on it.
 * Each activation goes through a TrayActivationTranslator, which turns it into mouse messages
 * posted to the owner's callback message. The pointer-on-icon mouse move comes from three places:
 * the event filter on an XEmbed icon window, each activation, and the opening of the shared menu.
 * Execute opens a file or address with the desktop's default handler and answers with shell-style
 * result codes.
 */
#include "app/system_tray_shell.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QCursor>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtGui/QStyleHints>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSystemTrayIcon>
#include <cstdio>
#include <string>

#include "check/ansi_text.h"

namespace app {
namespace {

constexpr std::intptr_t kShellOk = 42;           // any value above 32
constexpr std::intptr_t kShellFileNotFound = 2;  // SE_ERR_FNF

// A plain click, and any reason not listed, counts as Trigger.
os::TrayActivation ActivationOf(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::DoubleClick:
      return os::TrayActivation::DoubleClick;
    case QSystemTrayIcon::Context:
      return os::TrayActivation::Context;
    case QSystemTrayIcon::MiddleClick:
      return os::TrayActivation::Middle;
    default:
      return os::TrayActivation::Trigger;
  }
}

// INBOXER_TRACE_SHELL=1 writes every call to the notification area on
// standard error, one line each, so that a test can read the icon's hint and
// image, which no X property carries.
bool TraceShell() {
  // Read once, at the first call; setting the variable later has no effect.
  static const bool trace = !qEnvironmentVariableIsEmpty("INBOXER_TRACE_SHELL");
  return trace;
}

// A modify with only NIF_TIP set gives "inboxer: shell: NIM_MODIFY tip=" followed by the hint,
// converted from ANSI to UTF-8 and flushed at once.
void Trace(os::DWORD message, const os::NotifyIconData& data) {
  const char* name = message == os::NIM_ADD      ? "NIM_ADD"
                     : message == os::NIM_MODIFY ? "NIM_MODIFY"
                     : message == os::NIM_DELETE ? "NIM_DELETE"
                                                 : "NIM_?";
  std::string line = std::string("inboxer: shell: ") + name;
  if ((data.uFlags & os::NIF_ICON) != 0) line += " icon=" + os::IconSource(data.hIcon);
  if ((data.uFlags & os::NIF_TIP) != 0) line += " tip=" + data.szTip;
  std::fprintf(stderr, "%s\n", check::FromAnsi(line).toUtf8().constData());
  std::fflush(stderr);
}

}  // namespace

SystemTrayShell::SystemTrayShell() {
  // Without an application no event filter is installed, and an XEmbed icon's pointer entry goes
  // unseen; activations and the menu still post the mouse move.
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

SystemTrayShell::~SystemTrayShell() = default;

QIcon SystemTrayShell::IconOf(os::HICON icon) {
  // The cache is never emptied. A handle whose source is empty or names nothing readable caches a
  // null icon, and that icon stays hidden in Apply.
  static std::map<os::HICON, QIcon> cache;
  auto it = cache.find(icon);
  if (it != cache.end()) return it->second;
  const QString source = QString::fromStdString(os::IconSource(icon));
  QIcon image;
  if (QFileInfo(source).isDir()) {
    // A resource folder holds the image drawn for each size.
    for (const QFileInfo& file :
         QDir(source).entryInfoList({QStringLiteral("*.png")}, QDir::Files)) {
      image.addFile(file.filePath());
    }
  } else if (!source.isEmpty()) {
    image = QIcon(source);
  }
  cache.emplace(icon, image);
  return image;
}

bool SystemTrayShell::NotifyIcon(os::DWORD message, const os::NotifyIconData& data) {
  if (TraceShell()) Trace(message, data);
  // The key matches the shell's own way of telling icons apart. A second NIM_ADD for the same pair
  // fails and leaves the first icon as it was.
  const Key key{data.hWnd, data.uID};
  auto it = m_icons.find(key);
  switch (message) {
    case os::NIM_ADD: {
      if (it != m_icons.end()) return false;
      Entry& entry = m_icons[key];
      entry.icon = std::make_unique<QSystemTrayIcon>();
      // The translator is given the desktop's double-click interval, so it can tell two clicks
      // from a double-click.
      entry.translator = std::make_unique<os::TrayActivationTranslator>(
          static_cast<std::uint32_t>(QGuiApplication::styleHints()->mouseDoubleClickInterval()));
      os::TrayActivationTranslator* translator = entry.translator.get();
      // The raw translator pointer stays valid here: the icon whose signal runs this lambda is
      // destroyed with the same entry.
      connect(entry.icon.get(), &QSystemTrayIcon::activated, this,
              [translator, data](QSystemTrayIcon::ActivationReason reason) {
                // A click is on the icon, whether or not the pointer's entry was seen.
                PostPointerOn(data);
                const os::HWND window = data.hWnd;
                const os::UINT id = data.uID;
                const os::UINT callback = data.uCallbackMessage;
                // Each message the translator yields is posted in order, with the icon's id as
                // wParam and the mouse message as lParam.
                for (os::UINT mouse : translator->Translate(ActivationOf(reason))) {
                  os::PostMessage(window, callback, id, static_cast<os::LPARAM>(mouse));
                }
              });
      if (m_menu) entry.icon->setContextMenu(m_menu);
      // The stored data starts with no image and no hint. Apply therefore treats any given image
      // or hint as a change and passes it to Qt.
      entry.data = os::NotifyIconData{};
      entry.data.hWnd = data.hWnd;
      entry.data.uID = data.uID;
      entry.data.uCallbackMessage = data.uCallbackMessage;
      Apply(entry, data);
      // The warning is written once per shell, not once per icon.
      if (!QSystemTrayIcon::isSystemTrayAvailable() && !m_toldNoTray) {
        m_toldNoTray = true;
        std::fputs(
            "inboxer: the desktop has no system tray yet; the icon appears when one starts\n",
            stderr);
      }
      return true;
    }
    case os::NIM_MODIFY:
      if (it == m_icons.end()) return false;
      Apply(it->second, data);
      return true;
    case os::NIM_DELETE:
      if (it == m_icons.end()) return false;
      it->second.icon->hide();
      m_icons.erase(it);
      return true;
    default:
      return false;
  }
}

void SystemTrayShell::Apply(Entry& entry, const os::NotifyIconData& data) {
  QSystemTrayIcon& icon = *entry.icon;
  // Only a changed handle or hint reaches Qt, so a repeated modify with the same values does
  // nothing.
  if ((data.uFlags & os::NIF_ICON) != 0 && data.hIcon != entry.data.hIcon) {
    icon.setIcon(IconOf(data.hIcon));
    entry.data.hIcon = data.hIcon;
  }
  if ((data.uFlags & os::NIF_TIP) != 0 && data.szTip != entry.data.szTip) {
    icon.setToolTip(check::FromAnsi(data.szTip));
    entry.data.szTip = data.szTip;
  }
  // An icon without an image is not shown yet: the desktop would show a gap.
  if (!icon.isVisible() && !icon.icon().isNull()) icon.show();
}

std::intptr_t SystemTrayShell::Execute(os::HWND, const std::string& operation,
                                       const std::string& file, const std::string&,
                                       const std::string&, int) {
  // An empty verb counts as open. Any other verb gets the missing-file result.
  if (!operation.empty() && operation != "Open" && operation != "open") return kShellFileNotFound;
  // fromUserInput turns a bare host name into an http address and an absolute path into a file
  // address.
  const QUrl url = QUrl::fromUserInput(check::FromAnsi(file));
  return url.isValid() && QDesktopServices::openUrl(url) ? kShellOk : kShellFileNotFound;
}

void SystemTrayShell::PostPointerOn(const os::NotifyIconData& data) {
  if (TraceShell()) std::fputs("inboxer: shell: pointer on the icon\n", stderr);
  // The owner receives WM_MOUSEMOVE in lParam and the icon's id in wParam, the same form as a
  // translated activation.
  os::PostMessage(data.hWnd, data.uCallbackMessage, data.uID, os::WM_MOUSEMOVE);
}

bool SystemTrayShell::eventFilter(QObject* watched, QEvent* event) {
  // The XEmbed icon is a small window of Qt's own, which no other class shares.
  if (event->type() == QEvent::Enter && watched->isWidgetType() &&
      watched->inherits("QSystemTrayIconSys")) {
    const QPoint pointer = QCursor::pos();
    // With a single icon any entry means that icon. With several, the icon whose geometry holds
    // the pointer is the one told.
    for (auto& [key, entry] : m_icons) {
      if (m_icons.size() == 1 || entry.icon->geometry().contains(pointer))
        PostPointerOn(entry.data);
    }
  }
  // Events are passed on and never consumed.
  return QObject::eventFilter(watched, event);
}

void SystemTrayShell::SetContextMenu(QMenu* menu) {
  // Only this object's connections to the old menu are dropped.
  if (m_menu) disconnect(m_menu, nullptr, this, nullptr);
  m_menu = menu;
  if (menu) {
    // A StatusNotifierItem host reports no hover. The menu's opening therefore stands in for the
    // pointer reaching every icon.
    connect(menu, &QMenu::aboutToShow, this, [this] {
      for (auto& [key, entry] : m_icons) PostPointerOn(entry.data);
    });
  }
  // Existing icons take the new menu now; icons added later get it in NIM_ADD.
  for (auto& [key, entry] : m_icons) entry.icon->setContextMenu(menu);
}

}  // namespace app
