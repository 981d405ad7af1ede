#pragma once

#include <QtWidgets/QWidget>

#include "check/account_grid.h"

class QLabel;
class QTableWidget;

// The new-mail window (TForm2): the heading with the count of the last check
// and the accounts that check fetched. Showing it ends the new-mail display
// and pauses the periodic check; closing it starts the check timer again.
namespace app {

class TForm3;

class TForm2 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm2(TForm3& trayApp, QWidget* parent = nullptr);

  QLabel* Label1;
  // Draws Grid: its title row as the column titles, every other row as a row.
  QTableWidget* StringGrid1;
  // The accounts of the last check, as the check cycle fills them.
  check::AccountGrid Grid;

  // Marks the first account row and shows the window.
  void ShowFirstRow();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowGrid();

  TForm3& m_trayApp;
};

}  // namespace app
