#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <memory>

#include "check/account_grid.h"
#include "platform/go_to_web.h"

class QFrame;
class QLabel;
class QTableWidget;
class QUrl;

// The new-mail window (TForm2): the heading with the count of the last check,
// the accounts that check fetched and, below them, the message header report
// of the selected account. Showing it ends the new-mail display and pauses the
// periodic check; closing it starts the check timer again.
namespace app {

class ReportBrowser;
class TForm3;

class TForm2 : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 436;
  static constexpr int kClientHeight = 257;

  explicit TForm2(TForm3& trayApp, QWidget* parent = nullptr);
  ~TForm2() override;

  QFrame* Panel1;
  QLabel* Label1;
  QFrame* Panel4;
  // Draws Grid: its title row as the column titles, every other row as a row.
  QTableWidget* StringGrid1;
  QFrame* Panel2;
  // Made each time the window is shown, destroyed when it closes.
  ReportBrowser* ReportViewer = nullptr;
  // The accounts of the last check, as the check cycle fills them.
  check::AccountGrid Grid;
  // Opens a link when the desktop cannot.
  std::unique_ptr<platform::TGoToWeb> GoToWeb1;

  // Marks the first account row and shows the window.
  void ShowFirstRow();

  void StringGrid1MouseUp();
  void StringGrid1EndSort();
  void WebBrowser1URLClick(const QUrl& url);
  // Whether the viewer shows the first part of a long report and the whole
  // report follows.
  bool ReportPending() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowGrid();
  void MarkFirstRow();
  void LoadCurrentReport();
  void ShowWholeReport();
  void SortBy(int column);

  TForm3& m_trayApp;
  int m_reportRow = -1;    // whose report the viewer shows
  QString m_restOfReport;  // the whole of a long report, after its first part
  int m_sortColumn = -1;
  bool m_sortAscending = true;
};

}  // namespace app
