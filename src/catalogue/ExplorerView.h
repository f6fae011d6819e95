#pragma once
// The explorer's view state: the node clicked last, what it lists, the
// pending right click and the paging state.
#include <cstdint>
#include <string>

namespace kov::catalogue {

inline constexpr int32_t kDefaultItemsPerPage = 50;

struct ExplorerView {
  std::string currentNodeKey;   // key of the last clicked tree node
  std::string currentKindTag;   // field 1 of that key
  std::string currentLibrary;   // field 3; empty for the project library and kind folders
  bool projectLibrary = false;  // the current node has level 4
  bool systemLibrary = false;   // the current library is a system library
  int16_t listedKind = 0;       // 1 while elements, 4 while padstacks are listed, else 0

  bool rightClickPending = false;  // a right press on the tree waits for the next node click
  int32_t rightClickX = 0;
  int32_t rightClickY = 0;

  // Paging.
  int32_t currentPage = 1;  // 1-based
  int32_t pageCount = 1;
  bool showAll = false;
  int32_t itemsPerPage = kDefaultItemsPerPage;

  // The page size the page arithmetic uses: a stored size below 1 counts as
  // the default.
  int32_t effectiveItemsPerPage() const { return itemsPerPage >= 1 ? itemsPerPage : kDefaultItemsPerPage; }
};

}  // namespace kov::catalogue
