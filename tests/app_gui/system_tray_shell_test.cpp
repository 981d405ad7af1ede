// What the desktop's tray tells the icon's owner beyond clicks.
#include "app/system_tray_shell.h"

#include <gtest/gtest.h>

#include <QtWidgets/QMenu>
#include <tuple>
#include <vector>

#include "os/message_window.h"
#include "tests/support/wait_for.h"

namespace app {
namespace {

TEST(SystemTrayShell, OpeningTheMenuTellsTheOwnerThePointerIsOnTheIcon) {
  // A StatusNotifierItem host reports no hover: the menu's opening stands for it.
  std::vector<std::tuple<os::UINT, os::WPARAM, os::LPARAM>> received;
  os::MessageWindow owner([&](os::UINT msg, os::WPARAM wParam, os::LPARAM lParam) {
    received.emplace_back(msg, wParam, lParam);
    return os::LRESULT{0};
  });
  SystemTrayShell shell;
  QMenu menu;
  shell.SetContextMenu(&menu);
  os::NotifyIconData data;
  data.hWnd = owner.Handle();
  data.uID = 7;
  data.uFlags = os::NIF_MESSAGE;
  data.uCallbackMessage = os::WM_USER + 1;
  ASSERT_TRUE(shell.NotifyIcon(os::NIM_ADD, data));

  Q_EMIT menu.aboutToShow();
  ASSERT_TRUE(testsupport::WaitFor([&] { return !received.empty(); }));
  EXPECT_EQ(received[0], std::make_tuple(os::WM_USER + 1, os::WPARAM{7},
                                         static_cast<os::LPARAM>(os::WM_MOUSEMOVE)));

  // An icon that left the tray is told nothing.
  received.clear();
  ASSERT_TRUE(shell.NotifyIcon(os::NIM_DELETE, data));
  Q_EMIT menu.aboutToShow();
  testsupport::Pump(50);
  EXPECT_TRUE(received.empty());
}

}  // namespace
}  // namespace app
