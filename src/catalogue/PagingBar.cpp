/*
 * Keeps the paging bar's controls in step with the shared ExplorerView paging state (currentPage,
 * pageCount, showAll) and changes that state from button clicks and the page box. Click and
 * PageBoxEnter change the view and then call Update, which disables the page buttons and the box
 * and re-enables only those the current page allows. Layout only positions the controls, and
 * re-listing after a change is left to the caller.
 */
#include "catalogue/PagingBar.h"

#include <algorithm>

#include "catalogue/NameRules.h"
#include "host/Conversions.h"
#include "host/Services.h"

namespace kov::catalogue {

PagingBar::PagingBar(const host::Services& services, CatalogueControls controls, ExplorerView& view)
    : services_(services), controls_(controls), view_(view) {}

void PagingBar::Update() {
  auto& buttons = controls_.cmdBrwse;
  // The four page buttons and the box start disabled, so each case below only has to enable what
  // it needs.
  for (int i = kFirstPageButton; i <= kLastPageButton; ++i) buttons[static_cast<std::size_t>(i)].setEnabled(false);
  controls_.txtBrwse.setEnabled(false);

  // While all pages are shown the box is emptied and the page buttons stay disabled.
  if (view_.showAll) {
    controls_.txtBrwse.setText("");
    controls_.txtPage.setText(services_.message("All Pages...", "5093"));
    controls_.picBrwse.setEnabled(true);
    return;
  }
  const int32_t page = view_.currentPage;
  const int32_t count = view_.pageCount;
  controls_.txtPage.setText(services_.message("Page : ", "991012") + std::to_string(page) +
                            services_.message(" of ", "4567") + std::to_string(count));
  controls_.txtBrwse.setText(std::to_string(page));
  controls_.txtBrwse.setEnabled(true);
  controls_.picBrwse.setEnabled(true);
  // With a single page the box stays usable but no page button is enabled.
  if (count == 1) return;
  auto enable = [&](std::initializer_list<int> indices) {
    for (const int i : indices) buttons[static_cast<std::size_t>(i)].setEnabled(true);
  };
  // e.g. page 1 of 5 enables next and last, page 3 of 5 all four and the toggle, and page 5 of 5
  // first and previous.
  if (page == 1) {
    enable({kNextPageButton, kLastPageButton});
  } else if (page > 1 && page < count) {
    enable({kFirstPageButton, kPreviousPageButton, kNextPageButton, kLastPageButton, kShowAllButton});
  } else if (page == count) {
    enable({kFirstPageButton, kPreviousPageButton});
  }
}

void PagingBar::CaptionShowAllButton() {
  controls_.cmdBrwse[kShowAllButton].setCaption(view_.showAll ? services_.message("Page", "991009")
                                                              : services_.message("All", "99188"));
}

void PagingBar::Click(int index) {
  switch (index) {
    case kFirstPageButton: view_.currentPage = 1; break;
    case kPreviousPageButton:
      // Previous and next stop at the ends, so a click past page 1 or pageCount leaves the page
      // unchanged.
      if (view_.currentPage >= 2) --view_.currentPage;
      break;
    case kNextPageButton:
      if (view_.currentPage < view_.pageCount) ++view_.currentPage;
      break;
    case kLastPageButton: view_.currentPage = view_.pageCount; break;
    case kShowAllButton:
      // Flips showAll and re-captions the toggle; currentPage is not touched, so paging resumes at
      // the same page.
      view_.showAll = !view_.showAll;
      CaptionShowAllButton();
      break;
    // Any other index, kRelistButton among them, changes nothing but still runs Update.
    default: break;
  }
  Update();
}

bool PagingBar::PageBoxEnter() {
  controls::TextBox& box = controls_.txtBrwse;
  const double typed = leadingNumber(box.text());
  const int32_t before = view_.currentPage;
  // Only a number in 1..pageCount is taken, and std::max keeps the result at least 1 whatever
  // nearestInt32 returns for a fraction below 1; "9" with 5 pages, "0" or "abc" keep the current
  // page.
  if (typed > 0 && typed <= view_.pageCount) view_.currentPage = std::max(1, host::nearestInt32(typed));
  // The box is always rewritten, so refused text is replaced by the current page.
  box.setText(std::to_string(view_.currentPage));
  const bool changed = view_.currentPage != before;
  if (changed) Update();
  box.selectAll();
  return changed;
}

void PagingBar::Layout() {
  const double height = controls_.picBrwse.height();
  const double width = controls_.picBrwse.width();
  const double square = height;
  // The caption gets the width left after four square buttons (each as wide as the bar is high),
  // the page box and the toggle, never below 0; e.g. width 5000, height 330: 5000 - 1320 - 720 -
  // 840 = 2120.
  const double caption = std::max(0.0, width - 4 * square - kPageNumberWidth - kShowAllButtonWidth);
  double x = 0;
  auto place = [&](controls::Control& control, double w) {
    control.move(x, 0, w, height);
    x += w;
  };
  auto& buttons = controls_.cmdBrwse;
  place(buttons[kFirstPageButton], square);
  place(buttons[kPreviousPageButton], square);
  place(controls_.txtBrwse, kPageNumberWidth);
  place(controls_.txtPage, caption);
  place(buttons[kNextPageButton], square);
  place(buttons[kLastPageButton], square);
  place(buttons[kShowAllButton], kShowAllButtonWidth);
}

}  // namespace kov::catalogue
