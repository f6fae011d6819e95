#pragma once
// The panes of the explorer form: the tree left of the splitter bar, the
// list right of it with the paging bar under it, the status bar at the
// bottom. All sizes in twips of the form's inner area.
#include "catalogue/CatalogueControls.h"

namespace kov::catalogue {

inline constexpr double kMinFormWidth = 3000;
inline constexpr double kMinFormHeight = 3000;
inline constexpr double kMinTreeWidth = 1300;
inline constexpr double kListGap = 50;  // between the list and the paging bar
inline constexpr double kPagingBarRightGap = 20;
inline constexpr double kSplitterWidth = 75;  // design width of the splitter bar
inline constexpr double kDesignSplitterLeft = 2500;

// Lays the panes out (nothing while the form is minimised). Keeps the form at
// least 3000 x 3000 and the splitter at least 1300 from the left edge.
void ArrangePanes(CatalogueControls& controls);

}  // namespace kov::catalogue
