#include "app/system_tray_shell.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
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
  static const bool trace = !qEnvironmentVariableIsEmpty("INBOXER_TRACE_SHELL");
  return trace;
}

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

SystemTrayShell::SystemTrayShell() = default;

SystemTrayShell::~SystemTrayShell() = default;

QIcon SystemTrayShell::IconOf(os::HICON icon) {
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
  const Key key{data.hWnd, data.uID};
  auto it = m_icons.find(key);
  switch (message) {
    case os::NIM_ADD: {
      if (it != m_icons.end()) return false;
      Entry& entry = m_icons[key];
      entry.icon = std::make_unique<QSystemTrayIcon>();
      entry.translator = std::make_unique<os::TrayActivationTranslator>(
          static_cast<std::uint32_t>(QGuiApplication::styleHints()->mouseDoubleClickInterval()));
      os::TrayActivationTranslator* translator = entry.translator.get();
      connect(entry.icon.get(), &QSystemTrayIcon::activated, this,
              [translator, window = data.hWnd, id = data.uID,
               callback = data.uCallbackMessage](QSystemTrayIcon::ActivationReason reason) {
                for (os::UINT mouse : translator->Translate(ActivationOf(reason))) {
                  os::PostMessage(window, callback, id, static_cast<os::LPARAM>(mouse));
                }
              });
      if (m_menu) entry.icon->setContextMenu(m_menu);
      entry.data = os::NotifyIconData{};
      Apply(entry, data);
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
  if (!operation.empty() && operation != "Open" && operation != "open") return kShellFileNotFound;
  const QUrl url = QUrl::fromUserInput(check::FromAnsi(file));
  return url.isValid() && QDesktopServices::openUrl(url) ? kShellOk : kShellFileNotFound;
}

void SystemTrayShell::SetContextMenu(QMenu* menu) {
  m_menu = menu;
  for (auto& [key, entry] : m_icons) entry.icon->setContextMenu(menu);
}

}  // namespace app
