// The new-mail window after a real check of the demo service: the accounts of
// the check, the report of the selected one below them, sorting, and where a
// clicked link of a report may go.
#include <gtest/gtest.h>

#include <QtCore/QUrl>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtTest/QTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTextBrowser>

#include "app/tray_check.h"
#include "check/report_file_name.h"
#include "config/profile.h"
#include "tests/app_gui/tray_controller_fixture.h"
#include "tests/support/demo_service.h"
#include "tests/support/wait_for.h"

namespace app::testing {
namespace {

// The demo accounts' reports tell each other apart by their summary line.
constexpr char kWorkSummary[] = "You have 14 messages, 12 new";
constexpr char kHomeSummary[] = "You have 5 messages, 3 new";

class NewMailWindow : public TrayController {
 protected:
  QTextBrowser* Viewer() const {
    return newMail->findChild<QTextBrowser*>(QStringLiteral("ReportViewer"));
  }
  QTableWidget* Grid() const {
    return newMail->findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
  }
  std::string Shown() const { return Viewer() ? Viewer()->toPlainText().toStdString() : "<none>"; }
  bool Shows(const char* text) const { return Shown().find(text) != std::string::npos; }

  std::vector<std::string> Column(int col) const {
    std::vector<std::string> cells;
    for (int row = 0; row < Grid()->rowCount(); ++row) {
      cells.push_back(Grid()->item(row, col)->text().toStdString());
    }
    return cells;
  }

  // Checks the demo service's accounts Work (demo2) and Home (demo1) as the
  // tray program does, and opens the window as the tray's double click does.
  void CheckTwoAccountsAndOpen(testsupport::DemoService& service) {
    ASSERT_NE(service.Port(), 0) << "the demo service did not start";
    settings().LoginHost = service.HostPort();
    settings().StartCheck = false;
    settings().AutoCheck = false;
    for (auto [description, login, password] :
         {std::tuple{"Work", "demo2", "secret2"}, std::tuple{"Home", "demo1", "secret1"}}) {
      config::AddProfile(options->Table(), {description, login, password, true});
      options->Profiles().entries.push_back(description);
    }
    options->Profiles().ProfileCount = 2;
    trayApp->CheckCycle = MakeTrayCheckCycle(*trayApp);
    trayApp->show();
    trayApp->CheckEmail1->trigger();
    Expire(*trayApp->Timer6);
    ASSERT_TRUE(trayApp->NewMailShown);
    trayApp->TrayIconDblClick();
    ASSERT_TRUE(newMail->isVisible());
  }

  void ReleaseOver(QWidget* area, QPoint at) {
    QTest::mouseClick(area, Qt::LeftButton, {}, at);
    testsupport::Pump(0);  // the report follows once the grid has acted
  }
};

TEST_F(NewMailWindow, ShowsTheAccountsOfTheCheckAndTheReportOfTheSelectedOne) {
  testsupport::DemoService service({QStringLiteral("--arrival"), QStringLiteral("0")});
  CheckTwoAccountsAndOpen(service);

  EXPECT_EQ(newMail->windowTitle().toStdString(), "New E-mail !");
  EXPECT_EQ(newMail->size(), QSize(436, 257));
  EXPECT_EQ(newMail->findChild<QLabel*>(QStringLiteral("Label1"))->text().toStdString(),
            "You have 15 new E-mail !!");
  EXPECT_EQ(Grid()->horizontalHeaderItem(0)->text().toStdString(), "Profile");
  EXPECT_EQ(Grid()->horizontalHeaderItem(1)->text().toStdString(), "Subject");
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Work", "Home"}));
  EXPECT_EQ(Grid()->currentRow(), 0);
  EXPECT_TRUE(Grid()->selectionModel()->isRowSelected(0));
  EXPECT_TRUE(Shows(kWorkSummary)) << Shown();
  EXPECT_TRUE(Shows("Minutes of the meeting")) << Shown();
  EXPECT_FALSE(trayApp->NewMailShown);
  EXPECT_FALSE(trayApp->Timer1->isActive()) << "checks pause while the window is open";

  // Releasing the button over the second row shows its report; so does a key
  // that moves to another row.
  ReleaseOver(Grid()->viewport(), Grid()->visualItemRect(Grid()->item(1, 0)).center());
  EXPECT_TRUE(Shows(kHomeSummary)) << Shown();
  QTest::keyClick(Grid(), Qt::Key_Up);
  testsupport::Pump(0);
  EXPECT_TRUE(Shows(kWorkSummary)) << Shown();

  // A click on a title sorts the accounts; the first row is then marked and
  // current, and its report shown.
  QHeaderView* titles = Grid()->horizontalHeader();
  ReleaseOver(titles->viewport(), QPoint(titles->sectionViewportPosition(0) + 10, 5));
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Home", "Work"}));
  EXPECT_EQ(Grid()->currentRow(), 0);
  EXPECT_TRUE(Grid()->selectionModel()->isRowSelected(0));
  EXPECT_FALSE(Grid()->selectionModel()->isRowSelected(1));
  EXPECT_TRUE(Shows(kHomeSummary)) << Shown();
  ReleaseOver(titles->viewport(), QPoint(titles->sectionViewportPosition(0) + 10, 5));
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Work", "Home"})) << "a second click reverses";

  // Closing starts the periodic check even with AutoCheck off, and ends the viewer.
  newMail->close();
  EXPECT_TRUE(trayApp->Timer1->isActive());
  EXPECT_EQ(Viewer(), nullptr);
  // Each show makes a fresh viewer on the first row's report.
  newMail->ShowFirstRow();
  EXPECT_TRUE(Shows(kWorkSummary)) << Shown();
}

TEST_F(NewMailWindow, AClickedLinkOpensInTheBrowserAndTheViewerStaysOnTheReport) {
  testsupport::DemoService service({QStringLiteral("--arrival"), QStringLiteral("0")});
  CheckTwoAccountsAndOpen(service);

  // A real click on a subject of the report.
  QTextCursor subject = Viewer()->document()->find(QStringLiteral("Minutes of the meeting"));
  ASSERT_FALSE(subject.isNull());
  subject.setPosition(subject.selectionStart() + 2);
  const QPoint at = Viewer()->cursorRect(subject).center();
  QTest::mouseClick(Viewer()->viewport(), Qt::LeftButton, {}, at);
  ASSERT_EQ(shell.executions.size(), 1u);
  EXPECT_EQ(shell.executions[0].operation, "Open");
  EXPECT_EQ(shell.executions[0].file.rfind("http://" + service.HostPort() + "/cgi-bin/getmsg?", 0),
            0u)
      << shell.executions[0].file;
  EXPECT_EQ(shell.executions[0].showCommand, os::SW_SHOWMAXIMIZED);
  EXPECT_TRUE(windowWeb->urls.empty());
  EXPECT_TRUE(Shows(kWorkSummary)) << "the viewer never follows a link itself";

  // Where each kind of link goes; the browser launcher only when the shell fails.
  const std::string site = "http://" + settings().LoginHost;
  const struct {
    const char* link;
    std::string opened;  // empty: nowhere
  } cases[] = {
      {"/cgi-bin/compose", site + "/cgi-bin/compose"},
      {"https://example.org/news", "https://example.org/news"},
      {"mailto:ann@example.org", "mailto:ann@example.org"},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    for (std::intptr_t shellResult : {42, 2}) {
      shell.executions.clear();
      windowWeb->urls.clear();
      shell.executeResult = shellResult;
      Q_EMIT Viewer()->anchorClicked(QUrl(QString::fromLatin1(c.link)));
      if (c.opened.empty()) {
        EXPECT_TRUE(shell.executions.empty());
        EXPECT_TRUE(windowWeb->urls.empty());
        continue;
      }
      ASSERT_EQ(shell.executions.size(), 1u);
      EXPECT_EQ(shell.executions[0].file, c.opened);
      EXPECT_EQ(windowWeb->urls,
                shellResult > 32 ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
    }
  }
}

TEST_F(NewMailWindow, OpensWithNoAccountAndSaysWhenAnAccountHasNoReport) {
  // A check that fetched no account leaves the title row alone.
  newMail->Grid.SetRowCount(1);
  newMail->ShowFirstRow();
  EXPECT_EQ(Grid()->rowCount(), 0);
  EXPECT_EQ(Grid()->horizontalHeaderItem(0)->text().toStdString(), "Profile");
  ASSERT_NE(Viewer(), nullptr);
  EXPECT_TRUE(Viewer()->toPlainText().isEmpty());
  ReleaseOver(Grid()->viewport(), QPoint(5, 5));
  newMail->close();

  newMail->Grid.SetRowCount(3);
  newMail->Grid.SetCells(0, 1, "Nowhere");
  newMail->Grid.SetCells(0, 2, "Hostile");
  // A report that names files as images and style: a viewer that loaded them
  // would read the endless device and never return.
  testsupport::WriteFile(check::ReportFilePath(options->DataDir(), "Hostile"),
                         "<HTML><HEAD><link rel=stylesheet href=\"/dev/zero\"></HEAD><BODY>"
                         "<img src=\"/dev/zero\"><img src=\"file:///dev/zero\">"
                         "<script>document.write('ran')</script><p>still here</p></BODY></HTML>");
  newMail->ShowFirstRow();
  EXPECT_TRUE(Shows("There is no report for Nowhere yet.")) << Shown();
  ReleaseOver(Grid()->viewport(), Grid()->visualItemRect(Grid()->item(1, 0)).center());
  EXPECT_TRUE(Shows("still here")) << Shown();
  EXPECT_FALSE(Shows("ran")) << Shown();
}

}  // namespace
}  // namespace app::testing
