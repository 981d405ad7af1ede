/*
 * Builds and runs the new-mail window: a heading panel, a table that mirrors the check's
 * AccountGrid, and a sunken panel holding a report viewer. Grid's OnChange redraws the table, and
 * header clicks sort Grid and mark the first row again. Mouse releases, and key releases that
 * moved the current row, reload that row's report through queued calls. A long report loads in two
 * steps: its first part at once, and the whole on the viewer's first paint. The viewer is made on
 * each program-driven show and destroyed on close, and the tray's timer is stopped on show and
 * started on close.
 */
#include "app/new_mail_window.h"

#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/options_window.h"
#include "app/report_browser.h"
#include "app/tray_controller.h"
#include "app/window_placement.h"
#include "check/ansi_text.h"
#include "check/report_page.h"
#include "os/shell.h"

namespace app {
namespace {

constexpr int kHeadingHeight = 28;
constexpr int kReportHeight = 113;
constexpr int kProfileWidth = 159;
constexpr int kSubjectWidth = 268;
constexpr int kRowHeight = 18;
constexpr int kWindowFontPixels = 13;
constexpr int kGridFontPixels = 11;
constexpr int kHeadingFontPixels = 11;
// A ShellExecute result of 32 or less is taken as failure, and the link then goes to GoToWeb1.
constexpr std::intptr_t kShellFailed = 32;  // results up to this are errors

QFont Arial(int pixels, bool bold = false) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// Plain panels get no frame and the others a Panel frame with the given shadow. The layout margins
// equal the frame width, so children sit just inside the bevel.
QFrame* MakePanel(QWidget* parent, const char* name, QFrame::Shadow bevel) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameStyle((bevel == QFrame::Plain ? QFrame::NoFrame : QFrame::Panel) | bevel);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(panel->frameWidth(), panel->frameWidth(), panel->frameWidth(),
                             panel->frameWidth());
  layout->setSpacing(0);
  return panel;
}

}  // namespace

TForm2::TForm2(TForm3& trayApp, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      GoToWeb1(std::make_unique<platform::TGoToWeb>()),
      m_trayApp(trayApp) {
  setObjectName(QStringLiteral("TForm2"));
  setWindowTitle(QStringLiteral("New E-mail !"));
  setFixedSize(kClientWidth, kClientHeight);
  setFont(Arial(kWindowFontPixels));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  Panel1 = MakePanel(this, "Panel1", QFrame::Plain);
  Panel1->setFixedHeight(kHeadingHeight);
  Label1 = new QLabel(QStringLiteral("You have 1 new E-mail  !"), Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setFont(Arial(kHeadingFontPixels, true));
  Panel1->layout()->addWidget(Label1);

  Panel4 = MakePanel(this, "Panel4", QFrame::Plain);
  // The column count comes from AccountGrid. Grid's title row becomes the table's header, never a
  // table row.
  StringGrid1 = new QTableWidget(0, check::AccountGrid::kColumns, Panel4);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->setFont(Arial(kGridFontPixels));
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  StringGrid1->setShowGrid(true);
  StringGrid1->setWordWrap(false);
  StringGrid1->verticalHeader()->hide();
  StringGrid1->verticalHeader()->setMinimumSectionSize(kRowHeight);
  StringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
  QHeaderView* titles = StringGrid1->horizontalHeader();
  titles->setFont(Arial(kGridFontPixels));
  titles->setFixedHeight(kRowHeight + 2);
  titles->setHighlightSections(false);
  titles->setSectionsClickable(true);
  titles->setSortIndicatorShown(false);
  StringGrid1->setColumnWidth(0, kProfileWidth);
  StringGrid1->setColumnWidth(1, kSubjectWidth);
  // The subject takes what the scroll bar leaves, so no row ever scrolls sideways.
  titles->setStretchLastSection(true);
  Panel4->layout()->addWidget(StringGrid1);

  Panel2 = MakePanel(this, "Panel2", QFrame::Sunken);
  Panel2->setFixedHeight(kReportHeight);

  layout->addWidget(Panel1);
  layout->addWidget(Panel4, 1);
  layout->addWidget(Panel2);

  // A header click goes to SortBy, which keeps the sort order across clicks.
  connect(titles, &QHeaderView::sectionClicked, this, [this](int column) { SortBy(column); });
  // Through these filters, eventFilter sees mouse releases on the table and header viewports and
  // key releases on the table. The viewer's paints are filtered once showEvent makes it.
  StringGrid1->viewport()->installEventFilter(this);
  titles->viewport()->installEventFilter(this);
  StringGrid1->installEventFilter(this);

  // FormCreate: the titles and one empty row, the first marked.
  Grid.SetRowCount(2);
  Grid.SetTitles();
  // Every later change to Grid redraws the table through this callback.
  Grid.OnChange = [this] { ShowGrid(); };
  ShowGrid();
  MarkFirstRow();
}

// Cleared first, so nothing Grid does while the window's members are destroyed can reach ShowGrid.
TForm2::~TForm2() { Grid.OnChange = nullptr; }

void TForm2::ShowGrid() {
  // The title row is the grid's header, so it stays when no account row is left.
  const int fixed = std::clamp(Grid.FixedRows(), 0, Grid.RowCount());
  // The clamp keeps RowCount - fixed from going negative. For example, RowCount 2 with one fixed
  // row gives one table row, and fixed rows beyond RowCount give none.
  StringGrid1->setRowCount(Grid.RowCount() - fixed);
  for (int col = 0; col < check::AccountGrid::kColumns; ++col) {
    // A header item is replaced only when its text differs, and cells are updated in place. A
    // redraw therefore creates items only for new rows.
    const QString title = check::FromAnsi(Grid.Cells(col, 0));
    QTableWidgetItem* header = StringGrid1->horizontalHeaderItem(col);
    if (!header || header->text() != title) {
      StringGrid1->setHorizontalHeaderItem(col, new QTableWidgetItem(title));
    }
    for (int row = fixed; row < Grid.RowCount(); ++row) {
      const QString text = check::FromAnsi(Grid.Cells(col, row));
      QTableWidgetItem* item = StringGrid1->item(row - fixed, col);
      if (!item) {
        item = new QTableWidgetItem(text);
        StringGrid1->setItem(row - fixed, col, item);
      } else if (item->text() != text) {
        item->setText(text);
      }
      item->setToolTip(text);  // a long description is cut in its cell
    }
  }
}

// Selects the whole first table row and makes it current. With no rows it only clears the
// selection.
void TForm2::MarkFirstRow() {
  StringGrid1->clearSelection();
  if (StringGrid1->rowCount() == 0) return;
  StringGrid1->setCurrentCell(0, 0,
                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TForm2::ShowFirstRow() {
  MarkFirstRow();
  show();
  raise();
  activateWindow();
}

void TForm2::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;  // the desktop showing it again, not the program
  CentreOnScreen(*this);
  m_trayApp.NewMailShown = false;
  // The tray returns to its idle hint and icon while the new-mail list is open.
  m_trayApp.Display->SetHint(check::kIdleHint);
  m_trayApp.Display->ShowIdle();
  m_trayApp.Timer1->stop();  // periodic checks pause while the window is open
  MarkFirstRow();
  delete ReportViewer;  // hidden without closing: the next show starts afresh
  ReportViewer = new ReportBrowser(Panel2);
  // The viewer's paints are watched so its first drawing of a long report can queue the whole
  // report.
  ReportViewer->viewport()->installEventFilter(this);
  Panel2->layout()->addWidget(ReportViewer);
  connect(ReportViewer, &QTextBrowser::anchorClicked, this,
          [this](const QUrl& url) { WebBrowser1URLClick(url); });
  ReportViewer->show();
  // Runs after MarkFirstRow, so the report shown is the first row's.
  LoadCurrentReport();
}

void TForm2::LoadCurrentReport() {
  if (!ReportViewer) return;
  m_restOfReport.clear();
  const int row = StringGrid1->currentRow();
  // Remembered so eventFilter can tell whether a key release moved the current row away from this
  // report.
  m_reportRow = row;
  // The empty grid of a check that fetched no account shows an empty report.
  if (row < 0) {
    ReportViewer->clear();
    return;
  }
  // A table row plus the clamped fixed-row count gives the Grid row. With one fixed row, table row
  // 0 reads Grid row 1, whose column 0 names the report to load.
  const int gridRow = row + std::clamp(Grid.FixedRows(), 0, Grid.RowCount());
  check::ReportPage page =
      check::LoadReportPage(m_trayApp.OptionsWindow->DataDir(), Grid.Cells(0, gridRow));
  // A report whose first part already covers it all is shown whole, and nothing is left pending.
  if (page.firstPartEnd >= page.html.size()) {
    ReportViewer->setHtml(page.html);
    return;
  }
  // A long report's table is laid out whole, which takes a while: its first
  // rows are drawn at once, and the whole report after that first drawing.
  ReportViewer->setHtml(page.html.left(page.firstPartEnd));
  // The full HTML is kept, not only what follows the first part, because ShowWholeReport replaces
  // the viewer's whole content with it.
  m_restOfReport = std::move(page.html);
}

void TForm2::ShowWholeReport() {
  if (!ReportViewer || m_restOfReport.isEmpty()) return;
  // The scroll position is carried across setHtml, so a reader who has scrolled through the first
  // part stays in place.
  const int scrolled = ReportViewer->verticalScrollBar()->value();
  // std::exchange leaves m_restOfReport empty. A second queued call then returns early, and
  // ReportPending turns false.
  ReportViewer->setHtml(std::exchange(m_restOfReport, QString()));
  ReportViewer->verticalScrollBar()->setValue(scrolled);
}

bool TForm2::ReportPending() const { return !m_restOfReport.isEmpty(); }

void TForm2::StringGrid1MouseUp() { LoadCurrentReport(); }

void TForm2::SortBy(int column) {
  // A click on the column already sorted flips the order, and a click on another column starts
  // ascending. Column 1 clicked twice sorts ascending, then descending.
  m_sortAscending = column == m_sortColumn ? !m_sortAscending : true;
  m_sortColumn = column;
  Grid.SortRows(column, m_sortAscending);
  QHeaderView* titles = StringGrid1->horizontalHeader();
  titles->setSortIndicatorShown(true);
  titles->setSortIndicator(column, m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
  // After a sort the first row is marked again, so the selection never points into the reordered
  // middle.
  StringGrid1EndSort();
}

void TForm2::StringGrid1EndSort() { MarkFirstRow(); }

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
  // After the grid has acted on the release or the key (moved the current
  // row, sorted), the report follows the current row.
  const bool mouseUp = event->type() == QEvent::MouseButtonRelease &&
                       (watched == StringGrid1->viewport() ||
                        watched == StringGrid1->horizontalHeader()->viewport());
  // A paint of the viewer while a long report is pending queues ShowWholeReport, so the first part
  // is on screen before the whole is laid out. Further paints before that call runs queue more
  // calls, and those find nothing pending.
  if (event->type() == QEvent::Paint && ReportViewer && watched == ReportViewer->viewport() &&
      !m_restOfReport.isEmpty()) {
    QMetaObject::invokeMethod(this, &TForm2::ShowWholeReport, Qt::QueuedConnection);
  }
  // A key release counts only when the current row now differs from the report's row, so keys that
  // leave the row alone do not reload the report.
  const bool keyUp = event->type() == QEvent::KeyRelease && watched == StringGrid1 &&
                     StringGrid1->currentRow() != m_reportRow;
  if (mouseUp || keyUp) {
    QMetaObject::invokeMethod(this, &TForm2::StringGrid1MouseUp, Qt::QueuedConnection);
  }
  // The base filter's answer is returned, so no watched event is swallowed here.
  return QWidget::eventFilter(watched, event);
}

void TForm2::WebBrowser1URLClick(const QUrl& url) {
  const QUrl target =
      check::ReportLinkTarget(url, m_trayApp.OptionsWindow->LiveSettings().LoginHost);
  // An empty target opens nothing.
  if (target.isEmpty()) return;
  const std::string address = target.toString(QUrl::FullyEncoded).toStdString();
  // The address is opened fully encoded. Only when the desktop's open fails does GoToWeb1 try the
  // same address.
  if (os::ShellExecute(0, "Open", address, "", "", os::SW_SHOWMAXIMIZED) <= kShellFailed) {
    GoToWeb1->Url = address;
    GoToWeb1->Go();
  }
}

void TForm2::closeEvent(QCloseEvent* event) {
  // Starts the timer that showEvent stopped.
  m_trayApp.Timer1->start();
  // The viewer and any pending whole report go with the close, so a ShowWholeReport still queued
  // finds nothing to do.
  delete ReportViewer;
  ReportViewer = nullptr;
  m_restOfReport.clear();
  QWidget::closeEvent(event);
}

}  // namespace app
