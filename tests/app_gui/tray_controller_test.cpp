/*
 * Drives the tray window through the TrayController fixture and checks what its icon, menu, timers
 * and the other windows do. Tests call timer and click handlers directly or expire timers by hand,
 * then read back the recording shell, player, dialer and browser launcher. The notification step,
 * Timer6Timer, turns the pending flags a check leaves into an icon animation, a hint, the new-mail
 * label and an optional sound. It re-arms Timer1 only when AutoCheck is on. The start-up step on
 * Timer2 runs once after the first show, and either checks or sends the program to the tray.
 */
#include "app/tray_controller.h"

#include <gtest/gtest.h>

#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTableWidget>

#include "app/decorated_menu.h"
#include "os/message_loop.h"
#include "tests/app_gui/tray_controller_fixture.h"

namespace app::testing {
namespace {

std::string Text(const QLabel* label) { return label->text().toStdString(); }

TEST_F(TrayController, StartsInTheTrayWithTheIdleImageAndTheTitleAsHint) {
  trayApp->show();
  ASSERT_FALSE(shell.notifications.empty());
  EXPECT_EQ(shell.notifications.front().message, os::NIM_ADD);
  EXPECT_EQ(TrayImage(), ":/icons/CICON");
  EXPECT_EQ(shell.notifications.back().data.szTip, "Vornel Inboxer");
  EXPECT_EQ(trayApp->TrayIcon->State(), platform::tsEnabled);
  // The idle image has no animation, so no icon timer runs.
  EXPECT_FALSE(trayApp->TrayIcon->Timers().TimerRunning()) << "the idle image wakes nothing";
  EXPECT_TRUE(trayApp->Timer2->isActive());
  EXPECT_TRUE(trayApp->Timer1->isActive()) << "AutoCheck is on by default";
  // Ten minutes in milliseconds: the default check period.
  EXPECT_EQ(trayApp->Timer1->interval(), 10 * 60000);
}

TEST_F(TrayController, NotificationShowsTheCountOfNewMail) {
  // Counts 1 to 10 each have their own count frame. The case for 12 expects the same frame as 10,
  // so any count above ten shows that image.
  struct Case {
    std::int32_t totalNew;
    const char* countIcon;
  } cases[] = {{1, "GICON"}, {2, "HICON"}, {3, "IICON"}, {4, "JICON"},  {5, "KICON"}, {6, "LICON"},
               {7, "MICON"}, {8, "NICON"}, {9, "OICON"}, {10, "PICON"}, {12, "PICON"}};
  trayApp->show();
  for (const Case& c : cases) {
    // Each case starts from the enabled state and a stopped Timer1, so that the step's own
    // re-arming of Timer1 can be observed.
    trayApp->TrayIcon->SetState(platform::tsEnabled);  // as the check leaves it
    trayApp->Timer1->stop();
    trayApp->TotalNew = c.totalNew;
    trayApp->LastCheckTime = "10:42:17";
    trayApp->NewMailPending = true;
    // Timer6 is started and its handler called directly; the handler must leave the timer stopped.
    trayApp->Timer6->start();
    trayApp->Timer6Timer();
    const std::string n = std::to_string(c.totalNew);
    EXPECT_FALSE(trayApp->Timer6->isActive());
    EXPECT_FALSE(trayApp->NewMailPending);
    EXPECT_TRUE(trayApp->NewMailShown);
    EXPECT_EQ(Text(newMail->Label1), "You have " + n + " new E-mail !!");
    // Two frames alternate every 500 ms: the hot icon and the count icon.
    EXPECT_EQ(trayApp->TrayIcon->Animation().Icons(), (base::StringList{"HOTICON", c.countIcon}));
    EXPECT_EQ(trayApp->TrayIcon->Animation().Interval(), 500u);
    EXPECT_EQ(trayApp->TrayIcon->State(), platform::tsAnimated);
    EXPECT_EQ(trayApp->TrayIcon->Hint(), "Double click to view " + n + " new mail at 10:42:17");
    EXPECT_EQ(TrayImage(), ":/icons/HOTICON");
    EXPECT_TRUE(trayApp->Timer1->isActive()) << "AutoCheck re-arms the check timer";
  }
  // SoundPending is never set in this loop, so nothing is played.
  EXPECT_TRUE(player->plays.empty()) << "no sound was asked for";
}

TEST_F(TrayController, NotificationShowsNoMailAndPlaysTheSoundAsSet) {
  trayApp->show();
  settings().AutoCheck = false;
  // The settings hold this path with one byte per character. The player is expected to receive it
  // with that byte turned into the two bytes of the file system's encoding.
  settings().Playfile = "/sons/m\xFAsica.wav";  // ANSI, as the settings hold text
  settings().Loopcheck = true;
  trayApp->Timer1->stop();
  trayApp->TotalNew = 0;
  trayApp->LastCheckTime = "08:00:05";
  trayApp->NoMailPending = true;
  trayApp->SoundPending = true;
  // The no-mail step shows a single frame at a 1000 ms interval, and its hint also reaches the
  // shell's tooltip.
  trayApp->Timer6Timer();
  EXPECT_EQ(trayApp->TrayIcon->Animation().Icons(), base::StringList{"RICON"});
  EXPECT_EQ(trayApp->TrayIcon->Animation().Interval(), 1000u);
  EXPECT_EQ(trayApp->TrayIcon->State(), platform::tsAnimated);
  EXPECT_EQ(trayApp->TrayIcon->Hint(), "You have no mail at 08:00:05");
  EXPECT_EQ(shell.notifications.back().data.szTip, "You have no mail at 08:00:05");
  EXPECT_FALSE(trayApp->NewMailShown);
  EXPECT_FALSE(trayApp->Timer1->isActive()) << "AutoCheck off: no periodic check";
  // Both async and loop are true, because Loopcheck is set.
  EXPECT_EQ(player->plays,
            (std::vector<RecordingPlayer::Played>{{"/sons/m\xC3\xBAsica.wav", true, true}}))
      << "the file is named in the file system's encoding";
  EXPECT_FALSE(trayApp->SoundPending);
  EXPECT_FALSE(trayApp->NoMailPending);
}

TEST_F(TrayController, DoubleClickOpensNewMailThenChecksOrOpensOptions) {
  trayApp->show();
  // With NewMailShown set, a double-click opens the new-mail window and marks its first row,
  // instead of checking or opening the options.
  trayApp->NewMailShown = true;
  trayApp->TrayIconDblClick();
  EXPECT_TRUE(newMail->isVisible());
  EXPECT_EQ(newMail->StringGrid1->currentRow(), 0) << "the first account row is marked";
  EXPECT_FALSE(trayApp->NewMailShown) << "showing the window ends the new-mail display";
  EXPECT_EQ(trayApp->TrayIcon->Hint(), "Vornel Inboxer");
  EXPECT_FALSE(trayApp->Timer1->isActive()) << "checks pause while the window is open";
  newMail->close();
  // Closing the window resumes the periodic check that opening it paused.
  EXPECT_TRUE(trayApp->Timer1->isActive());
  EXPECT_TRUE(checks.empty());

  // NewMailShown is now cleared. With the window showing and DbClickCheck on, the double-click
  // hides the window and runs a check by hand.
  settings().DbClickCheck = true;
  newMail->show();
  trayApp->TrayIconDblClick();
  EXPECT_FALSE(newMail->isVisible());
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_TRUE(checks[0].byHand);
  EXPECT_FALSE(options->isVisible());

  // With DbClickCheck off, the same double-click opens the options window and runs no check.
  settings().DbClickCheck = false;
  trayApp->TrayIconDblClick();
  EXPECT_TRUE(options->isVisible());
  EXPECT_EQ(checks.size(), 1u);
}

TEST_F(TrayController, UnviewedNewMailStaysOpenableAfterANoMailCheck) {
  trayApp->show();
  // A new-mail step for 3 is followed by a no-mail step for 0. The icon then shows no mail, yet a
  // double-click still opens the window with the count of 3.
  trayApp->TotalNew = 3;
  trayApp->NewMailPending = true;
  trayApp->Timer6Timer();
  trayApp->TrayIcon->SetState(platform::tsEnabled);
  trayApp->TotalNew = 0;
  trayApp->NoMailPending = true;
  trayApp->Timer6Timer();
  EXPECT_EQ(TrayImage(), ":/icons/RICON");
  trayApp->TrayIconDblClick();
  EXPECT_TRUE(newMail->isVisible());
  EXPECT_EQ(Text(newMail->Label1), "You have 3 new E-mail !!");
}

TEST_F(TrayController, ViewMessageHeaderIsEnabledOnlyWithNewMail) {
  trayApp->show();
  // Alternating zero and non-zero counts shows that the item's enabled state follows TotalNew on
  // every click, not only the first one.
  for (std::int32_t totalNew : {0, 1, 0, 12}) {
    trayApp->TotalNew = totalNew;
    trayApp->TrayIconClick();
    EXPECT_TRUE(trayApp->PopupMenu1->isVisible()) << "a click shows the menu";
    EXPECT_EQ(trayApp->ViewMessageHeader1->isEnabled(), totalNew > 0) << totalNew;
    trayApp->PopupMenu1->hide();
  }
  const QList<QAction*> items = trayApp->PopupMenu1->actions();
  std::vector<std::string> captions;
  for (QAction* item : items) captions.push_back(item->text().toStdString());
  // Each caption begins with a space.
  EXPECT_EQ(captions,
            (std::vector<std::string>{" Check HotMail", " Options", " View Message Header",
                                      " Visit Our Web-Site", " Exit Inboxer"}));
}

TEST_F(TrayController, MenuCommandsCheckByHandOpenWindowsAndTheWebSite) {
  trayApp->show();
  trayApp->CheckEmail1->trigger();
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_TRUE(checks[0].byHand);
  trayApp->Options1->trigger();
  EXPECT_TRUE(options->isVisible());
  trayApp->ViewMessageHeader1->setEnabled(true);
  trayApp->ViewMessageHeader1->trigger();
  EXPECT_TRUE(newMail->isVisible());

  trayApp->AboutUs1->trigger();
  // The web site opens through the shell first, and the menu's browser launcher stays unused.
  ASSERT_EQ(shell.executions.size(), 1u);
  EXPECT_EQ(shell.executions[0].operation, "Open");
  EXPECT_EQ(shell.executions[0].file, TForm3::kWebSite);
  EXPECT_EQ(shell.executions[0].showCommand, os::SW_SHOW);
  EXPECT_TRUE(trayWeb->urls.empty());
  // With the shell's result set to 32, the command falls back to the tray's browser launcher.
  shell.executeResult = 32;  // the shell could not open it
  trayApp->AboutUs1->trigger();
  EXPECT_EQ(trayWeb->urls, std::vector<std::string>{TForm3::kWebSite});
}

TEST_F(TrayController, PointerOnTheIconStopsTheSound) {
  trayApp->show();
  player->playing = true;
  player->Loop = true;
  // A mouse-move notification arriving on the tray icon's message window counts as the pointer
  // being on the icon. It stops the sound and clears Loop.
  trayApp->TrayIcon->MessageWindow().Window().Send(platform::TrayIcon::WM_TRAYNOTIFY, 42,
                                                   os::WM_MOUSEMOVE);
  EXPECT_EQ(player->stops, 1);
  EXPECT_FALSE(player->Loop);
}

TEST_F(TrayController, ExitHangsUpOnlyAConnectionItDialled) {
  // Runs for both dialler states; only a connection the dialer reports as its own is hung up.
  for (bool own : {false, true}) {
    dialer->own = own;
    dialer->hangUps = 0;
    trayApp->show();
    trayApp->Exit1->trigger();
    EXPECT_EQ(dialer->hangUps, own ? 1 : 0) << "own connection " << own;
    EXPECT_FALSE(trayApp->isVisible()) << "the main form is closed";
  }
}

// Parameterised on StartCheck, with both true and false.
class StartUp : public TrayController, public ::testing::WithParamInterface<bool> {};

TEST_P(StartUp, ChecksAbout500MsAfterTheFirstShowOnlyWithStartCheck) {
  const bool startCheck = GetParam();
  settings().StartCheck = startCheck;
  trayApp->show();
  ASSERT_TRUE(trayApp->Timer2->isActive()) << "the first show starts the start-up step";
  EXPECT_EQ(trayApp->Timer2->interval(), 500);
  // Held back while what showing posted runs, however slow the machine: none
  // of it may check or hide the program before the step.
  trayApp->Timer2->setInterval(24 * 3600 * 1000);
  os::ProcessMessages();
  EXPECT_TRUE(checks.empty()) << "checked before the start-up step";
  EXPECT_FALSE(app.IsIconic());
  // Expire delivers the timer event at once, which runs the start-up step.
  Expire(*trayApp->Timer2);
  if (startCheck) {
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_FALSE(checks[0].byHand) << "the start-up check is automatic";
    // The program is minimised before the check runs, so the check sees it iconic.
    EXPECT_TRUE(checks[0].minimized) << "the program is in the tray before it checks";
  } else {
    EXPECT_TRUE(checks.empty());
    // Without StartCheck, the step only sends the program to the tray.
    EXPECT_TRUE(app.IsIconic());
  }
  EXPECT_FALSE(trayApp->Timer2->isActive()) << "the start-up step runs once";
  // Hiding and showing again must not restart Timer2.
  trayApp->hide();
  trayApp->show();
  EXPECT_FALSE(trayApp->Timer2->isActive()) << "only the first show starts it";
}

INSTANTIATE_TEST_SUITE_P(StartCheck, StartUp, ::testing::Bool());

}  // namespace
}  // namespace app::testing
