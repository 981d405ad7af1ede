// The tray program's own check: the menu command checks the demo service's
// accounts, the new-mail window's grid lists them, and the notification step
// shows the count and the time of the check on the tray icon.
#include <gtest/gtest.h>

#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTableWidget>

#include "app/tray_check.h"
#include "config/profile.h"
#include "tests/app_gui/tray_controller_fixture.h"
#include "tests/support/demo_service.h"

namespace app::testing {
namespace {

// Reads one column from top to bottom. A cell without an item reads as empty text, which lets
// unset Subject cells compare equal to "".
std::vector<std::string> Column(const QTableWidget* grid, int col) {
  std::vector<std::string> cells;
  for (int row = 0; row < grid->rowCount(); ++row) {
    cells.push_back(grid->item(row, col) ? grid->item(row, col)->text().toStdString() : "");
  }
  return cells;
}

TEST_F(TrayController, TheMenuCommandChecksAndTheTrayTellsTheResult) {
  // The demo service is started with arrival 0. A Port() of 0 means it did not start.
  testsupport::DemoService service({QStringLiteral("--arrival"), QStringLiteral("0")});
  ASSERT_NE(service.Port(), 0) << "the demo service did not start";
  settings().LoginHost = service.HostPort();
  // Each profile goes both into the options table and into its description list. The order Work,
  // Home, Club must be kept by the grid's first column.
  for (auto [description, login, password] :
       {std::tuple{"Work", "demo2", "secret2"}, std::tuple{"Home", "demo1", "secret1"},
        std::tuple{"Club", "quiet", "secret4"}}) {
    config::AddProfile(options->Table(), {description, login, password, true});
    options->Profiles().entries.push_back(description);
  }
  options->Profiles().ProfileCount = 3;
  settings().StartCheck = false;  // only the menu's check
  // Replaces the fixture's counting cycle with the real tray check, so the menu command actually
  // reaches the demo service.
  trayApp->CheckCycle = MakeTrayCheckCycle(*trayApp);
  trayApp->show();

  trayApp->CheckEmail1->trigger();

  const QTableWidget* grid = newMail->StringGrid1;
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text().toStdString(), "Profile");
  EXPECT_EQ(grid->horizontalHeaderItem(1)->text().toStdString(), "Subject");
  EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"Work", "Home", "Club"}));
  EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"", "", ""}));
  // Together, the three accounts report 15 new messages. ByHand is expected false afterwards, even
  // though the check came from the menu.
  EXPECT_EQ(trayApp->TotalNew, 15);
  EXPECT_FALSE(trayApp->ByHand);
  ASSERT_FALSE(trayApp->LastCheckTime.empty());
  EXPECT_EQ(trayApp->Timer6->interval(), 500) << "the notification step follows";
  // Timer6 is expired by hand instead of waited for, which runs the notification step at once.
  Expire(*trayApp->Timer6);
  EXPECT_TRUE(trayApp->NewMailShown);
  // The expected hint is cut to 63 characters by substr before the comparison.
  EXPECT_EQ(trayApp->TrayIcon->Hint(),
            ("Double click to view 15 new mail at " + trayApp->LastCheckTime).substr(0, 63));
  EXPECT_EQ(TrayImage(), ":/icons/HOTICON");
  EXPECT_EQ(newMail->Label1->text().toStdString(), "You have 15 new E-mail !!");
  EXPECT_TRUE(trayApp->Timer1->isActive());
}

}  // namespace
}  // namespace app::testing
