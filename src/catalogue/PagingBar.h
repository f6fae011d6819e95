#pragma once
// The paging bar under the list: buttons first, previous, the page-number
// box, the page caption, next, last and the paging/show-all toggle. It shows
// the paging state and changes it; re-listing is the caller's.
#include <array>
#include <cstdint>

#include "catalogue/CatalogueControls.h"
#include "catalogue/ExplorerView.h"

namespace kov::host {
class Services;
}

namespace kov::catalogue {

inline constexpr int kFirstPageButton = 0;
inline constexpr int kPreviousPageButton = 1;
inline constexpr int kNextPageButton = 2;
inline constexpr int kLastPageButton = 3;
inline constexpr int kShowAllButton = 4;
// Any index above the five buttons re-lists without a change.
inline constexpr int kRelistButton = 5;

// Design sizes of the bar's controls, in twips.
inline constexpr double kPagingBarHeight = 330;
inline constexpr double kPageNumberWidth = 720;
inline constexpr double kShowAllButtonWidth = 840;

class PagingBar {
 public:
  PagingBar(const host::Services& services, CatalogueControls controls, ExplorerView& view);

  // Buttons, box and caption from the paging state (UpdatePageBar).
  void Update();

  // A paging button: changes the page or the show-all flag, then Update.
  // The caller re-lists afterwards.
  void Click(int index);

  // Enter in the page-number box: takes a page number in range, puts the
  // current page back into the box and selects its text. True when the page
  // changed (the bar is then updated and the caller re-lists).
  bool PageBoxEnter();

  // Caption of the toggle for the current show-all state: "Page" while all
  // is shown, "All" while paging.
  void CaptionShowAllButton();

  // Places the controls in the bar, left to right, after a resize.
  void Layout();

 private:
  const host::Services& services_;
  CatalogueControls controls_;
  ExplorerView& view_;
};

}  // namespace kov::catalogue
