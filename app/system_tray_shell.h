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
//
// The icon's owner learns that the pointer came onto the icon (a mouse move)
// as well as the desktop can tell: an XEmbed tray gives the icon a window of
// its own, whose pointer entry is seen; a StatusNotifierItem host reports no
// hover, so the first click and the opening of the menu stand for it.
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

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    std::unique_ptr<QSystemTrayIcon> icon;
    os::NotifyIconData data;
    std::unique_ptr<os::TrayActivationTranslator> translator;
  };
  using Key = std::pair<os::HWND, os::UINT>;

  void Apply(Entry& entry, const os::NotifyIconData& data);
  // Tells the owner of the icon that the pointer is on it.
  static void PostPointerOn(const os::NotifyIconData& data);

  std::map<Key, Entry> m_icons;
  QMenu* m_menu = nullptr;
  bool m_toldNoTray = false;
};

}  // namespace app
