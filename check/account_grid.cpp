/*
 * Keeps the new-mail account list as a vector of rows, each holding two text cells and a hidden
 * new-message count. Every accessor checks bounds through Holds, so reads outside the grid give an
 * empty string and writes there do nothing. Text changes, row-count changes and sorts call
 * OnChange so a window can redraw. New counts never do. Sorting leaves the fixed rows in place.
 */
#include "check/account_grid.h"

#include <algorithm>

#include "check/ansi_text.h"

namespace check {

// One row to start, the least SetRowCount ever leaves.
AccountGrid::AccountGrid() : m_rows(1) {}

void AccountGrid::SetRowCount(int rows) {
  // A count of 0 or -3 becomes 1, so row 0 for the titles always exists.
  m_rows.resize(static_cast<std::size_t>(rows < 1 ? 1 : rows));
  Changed();
}

bool AccountGrid::Holds(int col, int row) const {
  return col >= 0 && col < kColumns && row >= 0 && row < RowCount();
}

const std::string& AccountGrid::Cells(int col, int row) const {
  // A function-local static, so an out-of-range read still returns a reference that stays valid.
  static const std::string kEmpty;
  return Holds(col, row) ? m_rows[static_cast<std::size_t>(row)].cells[col] : kEmpty;
}

void AccountGrid::SetCells(int col, int row, std::string text) {
  if (!Holds(col, row)) return;
  m_rows[static_cast<std::size_t>(row)].cells[col] = std::move(text);
  Changed();
}

void AccountGrid::SetTitles() {
  SetCells(0, 0, kTitleProfile);
  SetCells(1, 0, kTitleSubject);
}

std::int32_t AccountGrid::NewCount(int row) const {
  return Holds(0, row) ? m_rows[static_cast<std::size_t>(row)].newCount : 0;
}

void AccountGrid::SetNewCount(int row, std::int32_t count) {
  // No Changed call here, since the window does not draw the count.
  if (Holds(0, row)) m_rows[static_cast<std::size_t>(row)].newCount = count;
}

void AccountGrid::SortRows(int col, bool ascending) {
  // With one row and one fixed row, nothing is left to sort.
  if (col < 0 || col >= kColumns || m_fixedRows >= RowCount()) return;
  std::stable_sort(
      m_rows.begin() + m_fixedRows, m_rows.end(), [col, ascending](const Row& a, const Row& b) {
        // Compares the decoded text, so Windows-1252 letters match their other case as Unicode
        // characters.
        const int order =
            FromAnsi(a.cells[col]).compare(FromAnsi(b.cells[col]), Qt::CaseInsensitive);
        return ascending ? order < 0 : order > 0;
      });
  Changed();
}

void AccountGrid::Changed() {
  if (OnChange) OnChange();
}

}  // namespace check
