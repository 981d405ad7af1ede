#include "app/new_mail_window.h"

#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

#include "app/tray_controller.h"
#include "check/ansi_text.h"

namespace app {

TForm2::TForm2(TForm3& trayApp, QWidget* parent) : QWidget(parent), m_trayApp(trayApp) {
  setObjectName(QStringLiteral("TForm2"));
  setWindowTitle(QStringLiteral("New E-mail !"));
  setFixedSize(436, 257);
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(QStringLiteral("You have 1 new E-mail  !"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignCenter);
  QFont heading(QStringLiteral("Arial"));
  heading.setBold(true);
  Label1->setFont(heading);
  StringGrid1 = new QTableWidget(1, check::AccountGrid::kColumns, this);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGrid1->verticalHeader()->hide();
  StringGrid1->setColumnWidth(0, 159);
  StringGrid1->setColumnWidth(1, 268);
  layout->addWidget(Label1);
  layout->addWidget(StringGrid1);
  // FormCreate: the titles and one empty row.
  Grid.SetRowCount(2);
  Grid.SetTitles();
  Grid.OnChange = [this] { ShowGrid(); };
  ShowGrid();
}

void TForm2::ShowGrid() {
  const int fixed = Grid.FixedRows();
  StringGrid1->setRowCount(std::max(0, Grid.RowCount() - fixed));
  for (int col = 0; col < check::AccountGrid::kColumns; ++col) {
    const QString title = check::FromAnsi(Grid.Cells(col, 0));
    QTableWidgetItem* header = StringGrid1->horizontalHeaderItem(col);
    if (!header || header->text() != title) {
      StringGrid1->setHorizontalHeaderItem(col, new QTableWidgetItem(title));
    }
    for (int row = fixed; row < Grid.RowCount(); ++row) {
      const QString text = check::FromAnsi(Grid.Cells(col, row));
      QTableWidgetItem* item = StringGrid1->item(row - fixed, col);
      if (!item) {
        StringGrid1->setItem(row - fixed, col, new QTableWidgetItem(text));
      } else if (item->text() != text) {
        item->setText(text);
      }
    }
  }
}

void TForm2::ShowFirstRow() {
  if (StringGrid1->rowCount() > 0) StringGrid1->selectRow(0);
  show();
  raise();
  activateWindow();
}

void TForm2::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  m_trayApp.NewMailShown = false;
  m_trayApp.Display->SetHint(check::kIdleHint);
  m_trayApp.Display->ShowIdle();
  m_trayApp.Timer1->stop();  // periodic checks pause while the window is open
}

void TForm2::closeEvent(QCloseEvent* event) {
  m_trayApp.Timer1->start();
  QWidget::closeEvent(event);
}

}  // namespace app
