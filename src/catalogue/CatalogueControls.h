#pragma once
// The controls of the explorer form that the catalogue fills and reads: the
// tree, the list, the splitter, the paging bar and the status bar. The form
// owns them; OwnedCatalogueControls holds a set of its own for programs and
// tests that list without the explorer window.
#include <array>

#include "controls/Button.h"
#include "controls/Form.h"
#include "controls/ListModel.h"
#include "controls/PictureBox.h"
#include "controls/StatusBar.h"
#include "controls/TextBox.h"
#include "controls/TreeModel.h"

namespace kov::catalogue {

struct CatalogueControls {
  controls::Form& form;
  controls::TreeModel& treLibTree;
  controls::ListModel& lvwLibList;
  controls::PictureBox& picSep;
  controls::PictureBox& picBrwse;
  std::array<controls::Button, 5>& cmdBrwse;
  controls::TextBox& txtBrwse;
  controls::TextBox& txtPage;
  controls::StatusBar& staMessage;
};

// Status bar panel of the status texts.
inline constexpr const char* kStatusPanel = "MSG1";
// Our own second panel: how far a long run has come ("12 of 300").
inline constexpr const char* kProgressPanel = "PROGRESS";

class OwnedCatalogueControls {
 public:
  OwnedCatalogueControls();
  OwnedCatalogueControls(const OwnedCatalogueControls&) = delete;
  OwnedCatalogueControls& operator=(const OwnedCatalogueControls&) = delete;

  controls::Form form;
  controls::TreeModel treLibTree;
  controls::ListModel lvwLibList;
  controls::PictureBox picSep;
  controls::PictureBox picBrwse;
  std::array<controls::Button, 5> cmdBrwse;
  controls::TextBox txtBrwse;
  controls::TextBox txtPage;
  controls::StatusBar staMessage;

  CatalogueControls refs();
};

}  // namespace kov::catalogue
