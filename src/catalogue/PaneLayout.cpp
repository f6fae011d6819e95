/*
 * Sizes and places the explorer form's panes from the form size and the splitter's left edge,
 * after holding the form and the splitter to their minimums.
 */
#include "catalogue/PaneLayout.h"

#include <algorithm>

namespace kov::catalogue {

void ArrangePanes(CatalogueControls& c) {
  controls::Form& form = c.form;
  if (form.windowState() == controls::WindowState::Minimized) return;
  if (form.width() < kMinFormWidth) form.setWidth(kMinFormWidth);
  if (form.height() < kMinFormHeight) form.setHeight(kMinFormHeight);
  const double innerWidth = form.width();
  const double innerHeight = form.height();

  if (c.picSep.left() < kMinTreeWidth) c.picSep.setLeft(kMinTreeWidth);
  const double splitterWidth = c.picSep.width() > 0 ? c.picSep.width() : kSplitterWidth;
  // The splitter bar runs from one form height above the top to two below it, so it always covers
  // the form's full height; a zero width falls back to the design width.
  c.picSep.move(c.picSep.left(), -innerHeight, splitterWidth, 3 * innerHeight);

  const double statusHeight = c.staMessage.height();
  c.staMessage.move(0, innerHeight - statusHeight, innerWidth, statusHeight);
  c.treLibTree.move(0, 0, c.picSep.left(), std::max(0.0, innerHeight - statusHeight));

  const double listLeft = c.picSep.left() + c.picSep.width();
  const double remaining = std::max(0.0, innerWidth - listLeft);
  // The list height leaves room for the status bar, the paging bar and the gap, e.g. form 6000,
  // status 300, bar 330: 6000 - 300 - 330 - 50 = 5320.
  const double listHeight = std::max(0.0, innerHeight - statusHeight - c.picBrwse.height() - kListGap);
  c.lvwLibList.move(listLeft, 0, remaining, listHeight);
  c.picBrwse.move(listLeft, listHeight + kListGap, std::max(0.0, remaining - kPagingBarRightGap), c.picBrwse.height());
}

}  // namespace kov::catalogue
