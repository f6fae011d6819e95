#include "catalogue/CatalogueControls.h"

namespace kov::catalogue {

OwnedCatalogueControls::OwnedCatalogueControls()
    : form("frmLibexplr"),
      treLibTree("treLibTree"),
      lvwLibList("lvwLibList"),
      picSep("picSep"),
      picBrwse("picBrwse"),
      cmdBrwse{{ui::Button("cmdBrwse", 0), ui::Button("cmdBrwse", 1), ui::Button("cmdBrwse", 2),
                ui::Button("cmdBrwse", 3), ui::Button("cmdBrwse", 4)}},
      txtBrwse("txtBrwse"),
      txtPage("txtPage"),
      staMessage("staMessage") {
  staMessage.addPanel(kStatusPanel);
  lvwLibList.setMultiSelect(true);
}

CatalogueControls OwnedCatalogueControls::refs() {
  return CatalogueControls{form, treLibTree, lvwLibList, picSep, picBrwse, cmdBrwse, txtBrwse, txtPage, staMessage};
}

}  // namespace kov::catalogue
