/*
 * Checks a tray icon's dealings with the recording shell, the mouse, the owning form and the
 * application, each through TrayFixture. Nothing reaches the shell until the icon is active and
 * its form has loaded. After that, changes go out as modify messages, but only when what the shell
 * would show has changed. Mouse messages arrive on the icon's message window, and clicks, double
 * clicks and the pointer leaving are timed on the icon's timer manager. Minimise and restore work
 * through one deferred slot handled by os::ProcessMessages.
 */
#include "platform/tray_icon.h"

#include <gtest/gtest.h>

#include "base/exception.h"
#include "tests/platform/tray_fixture.h"

namespace platform::testing {
namespace {

using ShellCall = os::RecordingShell::NotifyCall;

TEST_F(TrayFixture, RegistersWithTheShellOnActivationAndLeavesWhenDestroyed) {
  icon->SetIcon(os::LoadIcon("CICON"));
  icon->SetHint("Vornel Inboxer");
  EXPECT_TRUE(shell.notifications.empty()) << "nothing reaches the shell while inactive";
  icon->SetActive(true);
  // Activation alone sends exactly one add message, carrying the icon and hint set beforehand.
  ASSERT_EQ(shell.notifications.size(), 1u);
  const os::NotifyIconData& added = shell.notifications[0].data;
  EXPECT_EQ(shell.notifications[0].message, os::NIM_ADD);
  // These raw values are checked as sent, so any change to the structure size, identifier, flags
  // or callback message shows here.
  EXPECT_EQ(added.cbSize, 88u);
  EXPECT_EQ(added.hWnd, icon->MessageWindow().Handle());
  EXPECT_EQ(added.uID, 42u);
  EXPECT_EQ(added.uFlags, 7u);
  EXPECT_EQ(added.uCallbackMessage, 0x464u);
  EXPECT_EQ(os::IconSource(added.hIcon), Res("CICON"));
  EXPECT_EQ(added.szTip, "Vornel Inboxer");
  // Destroying an active icon removes it from the shell.
  icon.reset();
  ASSERT_EQ(shell.notifications.size(), 2u);
  EXPECT_EQ(shell.notifications[1].message, os::NIM_DELETE);
}

TEST_F(TrayFixture, HintIsCutTo63CharactersAndSentOnlyWhenItChanges) {
  icon->SetActive(true);
  const std::string longHint =
      "Double click to view 12 new mail at 10:42:17 and some more text beyond";
  // Each case must send a modify. The third and fourth share a hint, so only the change of
  // SetShowHint makes the fourth go out, and turning the hint off sends an empty tip.
  struct Case {
    std::string hint;
    bool showHint;
    std::string tip;
  } cases[] = {
      {longHint, true, longHint.substr(0, 63)},
      {std::string(63, 'x'), true, std::string(63, 'x')},
      {"You have no mail at 10:42:17", false, ""},
      {"You have no mail at 10:42:17", true, "You have no mail at 10:42:17"},
  };
  for (const Case& c : cases) {
    icon->SetShowHint(c.showHint);
    icon->SetHint(c.hint);
    ASSERT_FALSE(shell.notifications.empty());
    EXPECT_EQ(shell.notifications.back().message, os::NIM_MODIFY);
    EXPECT_EQ(shell.notifications.back().data.szTip, c.tip) << c.hint << " show " << c.showHint;
  }
  const std::size_t sent = shell.notifications.size();
  // Same hint and a show flag already true: neither call may send.
  icon->SetHint(icon->Hint());
  icon->SetShowHint(true);
  EXPECT_EQ(shell.notifications.size(), sent) << "an unchanged hint must not reach the shell";
}

TEST_F(TrayFixture, SingleClickWaitsForADoubleClickRoundedUpToTheTick) {
  std::vector<std::string> events;
  icon->OnClick = [&](TrayIcon& sender) {
    EXPECT_EQ(&sender, icon.get());
    events.push_back("click");
  };
  icon->OnDblClick = [&](TrayIcon&) { events.push_back("double"); };
  icon->SetActive(true);
  const std::uint32_t pressed = clock.Now();
  Mouse(os::WM_LBUTTONDOWN);
  Mouse(os::WM_LBUTTONUP);
  // 300 ms is two ticks of 150, short of the 400 ms wait.
  Pass(300);
  EXPECT_TRUE(events.empty()) << "a click must wait 400 ms for a second one";
  Pass(150);
  EXPECT_EQ(events, std::vector<std::string>{"click"});
  EXPECT_EQ(clock.Now() - pressed, 450u) << "400 ms on a 150 ms tick fires at the third tick";
  EXPECT_FALSE(icon->Timers().TimerRunning()) << "nothing runs once the click is reported";

  events.clear();
  Mouse(os::WM_LBUTTONDOWN);
  Mouse(os::WM_LBUTTONUP);
  // The double click comes within the wait, so the pending single click is dropped.
  Pass(150);
  Mouse(os::WM_LBUTTONDBLCLK);
  Pass(600);
  EXPECT_EQ(events, std::vector<std::string>{"double"});
}

TEST_F(TrayFixture, WithoutADoubleClickHandlerEveryPressClicksAfterTheCallback) {
  int clicks = 0;
  icon->OnClick = [&](TrayIcon&) { ++clicks; };
  icon->SetActive(true);
  // With no OnDblClick handler there is no wait: each press, of any button, clicks as soon as
  // posted messages are processed.
  for (os::LPARAM press : {os::WM_LBUTTONDOWN, os::WM_RBUTTONDOWN, os::WM_MBUTTONDOWN}) {
    clicks = 0;
    Mouse(press);
    EXPECT_EQ(clicks, 0) << "the click comes after the callback has returned";
    os::ProcessMessages();
    EXPECT_EQ(clicks, 1) << "press " << press;
  }
  // A double click leaves no mark that would swallow the next single click.
  Mouse(os::WM_LBUTTONDOWN);
  Mouse(os::WM_LBUTTONDBLCLK);
  os::ProcessMessages();
  clicks = 0;
  Mouse(os::WM_LBUTTONDOWN);
  os::ProcessMessages();
  EXPECT_EQ(clicks, 1);
}

TEST_F(TrayFixture, RightClickPopsTheMenuOnlyWithAutoPopup) {
  int clicks = 0;
  std::vector<os::POINT> popups;
  icon->OnClick = [&](TrayIcon&) { ++clicks; };
  icon->PopupMenu = [&](int x, int y) { popups.push_back({x, y}); };
  icon->SetActive(true);
  input.cursor = {700, 12};
  Mouse(os::WM_MOUSEMOVE);
  // Without AutoPopup a right press is an ordinary click.
  Mouse(os::WM_RBUTTONDOWN);
  os::ProcessMessages();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(popups.empty());
  icon->SetAutoPopup(true);
  // With AutoPopup the right press pops the menu at the pointer position read from the input
  // source, and reports no click.
  Mouse(os::WM_RBUTTONDOWN);
  os::ProcessMessages();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(popups, (std::vector<os::POINT>{{700, 12}}));
}

TEST_F(TrayFixture, PointerEntersOnceAndLeavesWhenMoreThanTwoPixelsAway) {
  std::vector<std::string> events;
  icon->OnMouseEnter = [&](TrayIcon&, TShiftState, int x, int y) {
    events.push_back("enter " + std::to_string(x) + "," + std::to_string(y));
  };
  icon->OnMouseExit = [&](TrayIcon&, TShiftState, int x, int y) {
    events.push_back("exit " + std::to_string(x) + "," + std::to_string(y));
  };
  icon->OnMouseMove = [&](TrayIcon&, TShiftState shift, int, int) {
    events.push_back(shift == ssShift ? "move shift" : "move");
  };
  icon->SetActive(true);
  input.cursor = {500, 10};
  Mouse(os::WM_MOUSEMOVE);
  input.downKey = os::VK_SHIFT;
  // The second move, with Shift held, reports a move but no second enter.
  Mouse(os::WM_MOUSEMOVE);
  EXPECT_EQ(events, (std::vector<std::string>{"enter 500,10", "move shift"}));
  EXPECT_EQ(icon->Timers().TimerPeriod(), 70u) << "the exit poll sets the pace while inside";

  events.clear();
  // Two pixels off on each axis still counts as on the icon.
  input.cursor = {502, 8};
  Pass(70 * 5);
  EXPECT_TRUE(events.empty()) << "2 pixels away is still on the icon";
  // Three pixels off on x leaves; the exit reports the point where the pointer entered.
  input.cursor = {503, 10};
  Pass(70);
  EXPECT_EQ(events, std::vector<std::string>{"exit 500,10"});
  EXPECT_FALSE(icon->Timers().TimerRunning()) << "no polling once the pointer has left";
  Mouse(os::WM_MOUSEMOVE);
  EXPECT_EQ(events.back(), "enter 503,10");
}

TEST_F(TrayFixture, StateSetWhileInactiveIsShownOnActivation) {
  icon->SetIcon(os::LoadIcon("CICON"));
  icon->Animation().SetOptions(aoIconsInExe);
  icon->Animation().Icons() = {"hoticon", "picon"};
  icon->Animation().SetInterval(500);
  icon->SetState(tsAnimated);
  EXPECT_TRUE(shell.notifications.empty());
  EXPECT_FALSE(icon->Timers().TimerRunning());
  icon->SetActive(true);
  ASSERT_FALSE(shell.notifications.empty());
  EXPECT_EQ(shell.notifications.front().message, os::NIM_ADD);
  // Frame names given in lower case are shown as the upper-case resource: "hoticon" becomes
  // HOTICON.
  EXPECT_EQ(os::IconSource(icon->CurrentImage()), Res("HOTICON"));
  EXPECT_TRUE(icon->Timers().TimerRunning());
}

TEST_F(TrayFixture, OnStateChangingMayCancelButNotWriteTheState) {
  icon->SetActive(true);
  // Writing next back to the current state cancels the change.
  icon->OnStateChanging = [](TrayIcon&, TrayIconState& next) { next = tsEnabled; };
  icon->SetState(tsDisabled);
  EXPECT_EQ(icon->State(), tsEnabled) << "the handler cancelled the change";

  icon->OnStateChanging = [](TrayIcon& sender, TrayIconState&) { sender.SetState(tsAnimated); };
  try {
    // This handler calls SetState itself, which throws out of the outer SetState and leaves State
    // as it was.
    icon->SetState(tsDisabled);
    FAIL() << "writing State inside OnStateChanging must fail";
  } catch (const base::EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "You cannot modify the state property in the OnStateChanging event !!!");
  }
  EXPECT_EQ(icon->State(), tsEnabled);
  icon->OnStateChanging = nullptr;
  icon->SetState(tsDisabled);  // the in-progress mark was cleared
  EXPECT_EQ(icon->State(), tsDisabled);
}

TEST_F(TrayFixture, NeedsAnOwningForm) {
  try {
    TrayIcon orphan(nullptr);
    FAIL() << "a tray icon without a form must not be created";
  } catch (const base::EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "TrayIcons must be owned by a Form !");
  }
}

TEST_F(TrayFixture, RegistersOnlyOnceTheOwnerHasLoaded) {
  icon.reset();
  shell.notifications.clear();
  form.loading = true;
  // A form still loading holds the icon back even when activated.
  icon = std::make_unique<TrayIcon>(&form);
  icon->SetActive(true);
  icon->SetHint("Vornel Inboxer");
  EXPECT_TRUE(shell.notifications.empty());
  form.loading = false;
  // Loaded sends the add, with the hint set while the form was loading.
  icon->Loaded();
  ASSERT_EQ(shell.notifications.size(), 1u);
  EXPECT_EQ(shell.notifications[0].message, os::NIM_ADD);
  EXPECT_EQ(shell.notifications[0].data.szTip, "Vornel Inboxer");
}

TEST_F(TrayFixture, EndOfSessionRemovesTheIcon) {
  icon->SetActive(true);
  os::MessageWindow& window = icon->MessageWindow().Window();
  // The icon agrees to the session ending; only a WM_ENDSESSION whose wParam says the session is
  // really ending removes it.
  EXPECT_EQ(window.Send(os::WM_QUERYENDSESSION, 0, 0), 1);
  window.Send(os::WM_ENDSESSION, 0, 0);
  EXPECT_TRUE(icon->Active());
  window.Send(os::WM_ENDSESSION, 1, 0);
  EXPECT_FALSE(icon->Active());
  EXPECT_EQ(shell.notifications.back().message, os::NIM_DELETE);
}

TEST_F(TrayFixture, MinimisingHidesTheTaskbarButtonAndKeepsTheIcon) {
  int minimized = 0;
  icon->OnAppMinimize = [&](TrayIcon&) { ++minimized; };
  icon->SetActive(true);
  // OnAppMinimize runs at once; the taskbar change waits for the posted call.
  app.Minimize();
  EXPECT_EQ(minimized, 1);
  EXPECT_EQ(app.taskbarShowCommand, -1) << "the taskbar button goes in a deferred call";
  os::ProcessMessages();
  EXPECT_TRUE(app.IsIconic());
  EXPECT_EQ(app.taskbarShowCommand, os::SW_HIDE);
  EXPECT_FALSE(app.locked) << "the desktop is thawed again";
  EXPECT_TRUE(icon->Active());
  EXPECT_NE(shell.notifications.back().message, os::NIM_DELETE);

  // Restore also goes through a posted call, handled by ProcessMessages.
  app.Restore();
  os::ProcessMessages();
  EXPECT_FALSE(app.IsIconic());
  EXPECT_TRUE(app.mainFormVisible);
  EXPECT_EQ(app.taskbarShowCommand, os::SW_RESTORE);
}

TEST_F(TrayFixture, DeferredCallsShareOneSlot) {
  icon->SetActive(true);
  // Both calls post a message, but they share one pending slot, so only the latest, the restore,
  // runs.
  icon->MinimizeApp();
  icon->RestoreApp();  // replaces the pending minimise
  os::ProcessMessages();
  EXPECT_FALSE(app.IsIconic());
  EXPECT_EQ(app.taskbarShowCommand, os::SW_RESTORE);
  EXPECT_EQ(app.foregroundCalls, 1) << "the surplus message finds the slot empty";
}

}  // namespace
}  // namespace platform::testing
