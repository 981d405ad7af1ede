#pragma once

#include <QtCore/QObject>
#include <QtGui/QIcon>
#include <map>
#include <memory>

#include "os/shell.h"
#include "os/tray_activation.h"

class QMenu;
class QSystemTrayIcon;

// The shell of a Linux desktop: the notification-area icon is a
// QSystemTrayIcon (a StatusNotifierItem where the desktop has one, the XEmbed
// tray elsewhere), whose activations come back as the icon's mouse messages;
// "Open" of an address is the desktop's default handler.
namespace app {

class SystemTrayShell : public QObject, public os::Shell {
  Q_OBJECT

 public:
  SystemTrayShell();
  ~SystemTrayShell() override;

  bool NotifyIcon(os::DWORD message, const os::NotifyIconData& data) override;
  std::intptr_t Execute(os::HWND parent, const std::string& operation, const std::string& file,
                        const std::string& parameters, const std::string& directory,
                        int showCommand) override;

  // Some desktops hide an icon that has no menu: every icon gets this one.
  void SetContextMenu(QMenu* menu);

  // The image of a handle from os::LoadIcon or os::LoadIconFile.
  static QIcon IconOf(os::HICON icon);

 private:
  struct Entry {
    std::unique_ptr<QSystemTrayIcon> icon;
    os::NotifyIconData data;
    std::unique_ptr<os::TrayActivationTranslator> translator;
  };
  using Key = std::pair<os::HWND, os::UINT>;

  void Apply(Entry& entry, const os::NotifyIconData& data);

  std::map<Key, Entry> m_icons;
  QMenu* m_menu = nullptr;
  bool m_toldNoTray = false;
};

}  // namespace app
