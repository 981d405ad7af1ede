#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace check {

// The account list of the new-mail window, as the check cycle fills it: a
// grid of text cells, two columns, whose row 0 holds the titles "Profile" and
// "Subject" and every following row one fetched account (its description and
// its status, empty or "Error"). Each row also keeps the account's count of
// new messages, which the window does not show and the check command prints.
// Text is ANSI. The window draws the grid; the command prints it.
class AccountGrid {
 public:
  static constexpr int kColumns = 2;
  static constexpr char kTitleProfile[] = "Profile";
  static constexpr char kTitleSubject[] = "Subject";

  AccountGrid();

  int RowCount() const { return static_cast<int>(m_rows.size()); }
  // Rows added are empty; at least one row always remains.
  void SetRowCount(int rows);
  int FixedRows() const { return m_fixedRows; }
  void SetFixedRows(int rows) { m_fixedRows = rows; }

  // Cells outside the grid read as empty and are not written.
  const std::string& Cells(int col, int row) const;
  void SetCells(int col, int row, std::string text);
  std::int32_t NewCount(int row) const;
  void SetNewCount(int row, std::int32_t count);

  // Writes the titles into row 0.
  void SetTitles();

  // Orders the rows below the fixed ones by the text of a column, letter case
  // aside; rows of equal text keep their order.
  void SortRows(int col, bool ascending);

  // After every change, for the window that draws the grid.
  std::function<void()> OnChange;

 private:
  struct Row {
    std::array<std::string, kColumns> cells;
    std::int32_t newCount = 0;
  };
  bool Holds(int col, int row) const;
  void Changed();

  std::vector<Row> m_rows;
  int m_fixedRows = 1;
};

}  // namespace check
