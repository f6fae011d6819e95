/*
 * Stores the cells row by row in one vector, at row * columns + column, with one caption per
 * column. Setters ignore positions outside the grid and report a Content change, which
 * beginUpdate/endUpdate hold back into a single notice. The current cell has its own Selection
 * notice. User edits pass through onValidateEdit before setCell stores them, and onAfterEdit runs
 * after.
 */
#include "controls/Grid.h"

#include <algorithm>

namespace kov::controls {

namespace {
// A shared empty list, so choices() can return a reference for a cell outside the grid.
const std::vector<std::string> kNoChoices;
}  // namespace

void Grid::contentChanged() {
  // Inside an update only a flag is set; endUpdate turns it into one notice.
  if (updateDepth_ > 0)
    changedDuringUpdate_ = true;
  else
    notify(ControlChange::Content);
}

void Grid::endUpdate() {
  // An end without a begin is ignored. Example: begin, begin, setCell, end leaves depth 1 and
  // sends no notice; the second end reaches 0 and sends one Content notice.
  if (updateDepth_ == 0 || --updateDepth_ > 0) return;
  if (changedDuringUpdate_) {
    changedDuringUpdate_ = false;
    notify(ControlChange::Content);
  }
}

void Grid::resize(int rows, int columns) {
  // Negative sizes count as 0.
  rows = std::max(rows, 0);
  columns = std::max(columns, 0);
  if (rows == rows_ && columns == columns_) return;
  // Copies the overlap into a new vector while at() still uses the old column count. Example from
  // 3 by 4 to 2 by 5: cell (1, 2) moves from slot 1 * 4 + 2 = 6 to slot 1 * 5 + 2 = 7. Row 2 is
  // dropped, and column 4 starts empty.
  std::vector<Cell> cells(static_cast<std::size_t>(rows * columns));
  for (int r = 0; r < std::min(rows, rows_); ++r) {
    for (int c = 0; c < std::min(columns, columns_); ++c) {
      cells[static_cast<std::size_t>(r * columns + c)] = std::move(at(r, c));
    }
  }
  cells_ = std::move(cells);
  rows_ = rows;
  columns_ = columns;
  // New captions start empty; captions past the new column count are dropped.
  captions_.resize(static_cast<std::size_t>(columns));
  // A current cell that now lies outside the grid becomes none, without a Selection notice.
  if (!valid(currentRow_, currentColumn_)) {
    currentRow_ = -1;
    currentColumn_ = -1;
  }
  contentChanged();
}

std::string Grid::columnCaption(int column) const {
  return column >= 0 && column < columns_ ? captions_[static_cast<std::size_t>(column)] : std::string();
}

void Grid::setColumnCaption(int column, std::string caption) {
  if (column < 0 || column >= columns_) return;
  captions_[static_cast<std::size_t>(column)] = std::move(caption);
  contentChanged();
}

std::string Grid::cell(int row, int column) const { return valid(row, column) ? at(row, column).text : std::string(); }

void Grid::setCell(int row, int column, std::string text) {
  // Setting the text a cell already holds sends no notice.
  if (!valid(row, column) || at(row, column).text == text) return;
  at(row, column).text = std::move(text);
  contentChanged();
}

const std::vector<std::string>& Grid::choices(int row, int column) const {
  return valid(row, column) ? at(row, column).choices : kNoChoices;
}

void Grid::setChoices(int row, int column, std::vector<std::string> choices) {
  if (!valid(row, column)) return;
  // Choices are replaced and reported even when they are equal to the old ones.
  at(row, column).choices = std::move(choices);
  contentChanged();
}

int Grid::choiceIndex(int row, int column) const {
  if (!valid(row, column)) return -1;
  const Cell& c = at(row, column);
  // Finds the first choice exactly equal to the text, with case.
  auto it = std::find(c.choices.begin(), c.choices.end(), c.text);
  return it == c.choices.end() ? -1 : static_cast<int>(it - c.choices.begin());
}

void Grid::setCurrentCell(int row, int column) {
  // Any position outside the grid means no current cell.
  if (!valid(row, column)) {
    row = -1;
    column = -1;
  }
  if (row == currentRow_ && column == currentColumn_) return;
  currentRow_ = row;
  currentColumn_ = column;
  notify(ControlChange::Selection);
}

bool Grid::userEditCell(int row, int column, std::string text) {
  if (!valid(row, column)) return false;
  bool cancel = false;
  // The handler may rewrite the text or cancel. The position is checked again after it, because
  // the handler may have resized the grid.
  if (onValidateEdit) onValidateEdit(row, column, text, cancel);
  if (cancel || !valid(row, column)) return false;
  // Even when the text equals what the cell held, onAfterEdit runs and true is returned, though
  // setCell then sends no notice.
  setCell(row, column, std::move(text));
  if (onAfterEdit) onAfterEdit(row, column);
  return true;
}

void Grid::userSelectCell(int row, int column) {
  if (!valid(row, column)) return;
  const bool moved = row != currentRow_ || column != currentColumn_;
  setCurrentCell(row, column);
  // onCurrentCellChanged runs only when the current cell actually moved. Selecting a cell outside
  // the grid does nothing.
  if (moved && onCurrentCellChanged) onCurrentCellChanged();
}

}  // namespace kov::controls
