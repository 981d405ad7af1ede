// The connecting window through a check that has to dial first: it shows the
// dial's progress, and its Cancel ends the dial and the check.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QPixmap>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <cstdio>
#include <string>

#include "app/program_windows.h"
#include "config/profile.h"
#include "os/message_box.h"
#include "tests/support/demo_service.h"
#include "tests/support/scripted_ras.h"
#include "tests/support/temp_dir.h"

namespace app {
namespace {

TEST(ConnectingWindow, ShowsTheDialAndItsCancelEndsTheCheck) {
  testsupport::DemoService service({QStringLiteral("--arrival"), QStringLiteral("0")});
  ASSERT_NE(service.Port(), 0);
  testsupport::ScriptedRas ras;
  ras.entries = {{"Mobile broadband", false, ""}};
  // The line stays in authentication until the user gives up.
  ras.script = {{os::RASCS_OpenPort}, {os::RASCS_ConnectDevice}, {os::RASCS_Authenticate}};
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.File("ROZAZAV.INI"),
                         "[Options]\r\nInternet=false\r\nRAS=1\r\nStartCheck=false\r\nLoginHost=" +
                             service.HostPort() + "\r\n");
  ProgramWindows windows(dir.Path().string() + "/", std::make_unique<os::RecordingMessageSink>());
  config::AddProfile(windows.options->Table(), {"Home", "demo1", "secret1", true});
  windows.options->Profiles().entries.push_back("Home");
  windows.options->Profiles().ProfileCount = 1;
  TForm9& connecting = *windows.connecting;

  std::string during;
  bool wasShown = false;
  QTimer::singleShot(0, [&] {
    // The dial waits on the event loop: the window is up with its progress.
    ASSERT_TRUE(QTest::qWaitFor([&] {
      return connecting.isVisible() && connecting.Label1->text().contains(QStringLiteral("Verif"));
    }));
    wasShown = true;
    during = connecting.Label1->text().toStdString();
    const std::string shot =
        (testsupport::BinaryDir() / "tests" / "app_gui" / "connecting-window.png").string();
    if (connecting.grab().save(QString::fromStdString(shot))) {
      std::printf("screenshot: %s\n", shot.c_str());
    }
    QTest::mouseClick(connecting.Button1, Qt::LeftButton);
  });
  windows.trayApp->CheckEmail1->trigger();

  EXPECT_TRUE(wasShown);
  EXPECT_EQ(during, "Verifying user name and password");
  EXPECT_EQ(ras.dials.size(), 1u);
  EXPECT_EQ(connecting.Label1->text().toStdString(), "Disconnected!");
  EXPECT_FALSE(connecting.isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor is given back";
  EXPECT_EQ(windows.trayApp->TotalNew, 0) << "no account was fetched";
}

}  // namespace
}  // namespace app
