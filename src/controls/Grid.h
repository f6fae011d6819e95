#pragma once
// The model of a grid of text cells: rows by columns, column captions, cells
// that offer a list of choices (combo cells), the current cell, and the edit
// events with a validation hook.
#include <functional>
#include <string>
#include <vector>

#include "controls/Control.h"

namespace kov::controls {

class Grid : public Control {
 public:
  explicit Grid(std::string name, int index = -1) : Control(std::move(name), index) {}

  // Keeps the cells that stay inside the new size.
  void resize(int rows, int columns);
  // Filling many cells: between these the view hears nothing, then one
  // change of the content (nested pairs allowed).
  void beginUpdate() { ++updateDepth_; }
  void endUpdate();
  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // "" for a column or cell out of range; setters ignore those.
  std::string columnCaption(int column) const;
  void setColumnCaption(int column, std::string caption);
  std::string cell(int row, int column) const;
  void setCell(int row, int column, std::string text);

  // A cell with choices is edited by picking one of them.
  const std::vector<std::string>& choices(int row, int column) const;
  void setChoices(int row, int column, std::vector<std::string> choices);
  // Position of the cell's text among its choices, -1 when not among them.
  int choiceIndex(int row, int column) const;

  int currentRow() const { return currentRow_; }
  int currentColumn() const { return currentColumn_; }
  void setCurrentCell(int row, int column);

  // Before an edit is stored: the handler may rewrite the text or cancel.
  std::function<void(int row, int column, std::string& text, bool& cancel)> onValidateEdit;
  // After an edit was stored.
  std::function<void(int row, int column)> onAfterEdit;
  std::function<void()> onCurrentCellChanged;

  // The user finished editing a cell; returns whether the text was stored.
  bool userEditCell(int row, int column, std::string text);
  void userSelectCell(int row, int column);

 private:
  struct Cell {
    std::string text;
    std::vector<std::string> choices;
  };
  void contentChanged();
  bool valid(int row, int column) const { return row >= 0 && row < rows_ && column >= 0 && column < columns_; }
  Cell& at(int row, int column) { return cells_[static_cast<std::size_t>(row * columns_ + column)]; }
  const Cell& at(int row, int column) const { return cells_[static_cast<std::size_t>(row * columns_ + column)]; }

  int rows_ = 0;
  int columns_ = 0;
  std::vector<Cell> cells_;
  std::vector<std::string> captions_;
  int currentRow_ = -1;
  int currentColumn_ = -1;
  int updateDepth_ = 0;
  bool changedDuringUpdate_ = false;
};

}  // namespace kov::controls
