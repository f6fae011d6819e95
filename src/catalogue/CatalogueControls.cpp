/*
 * Builds a control set the catalogue owns itself. Each control gets its form name, and the five
 * paging buttons share the name cmdBrwse with indices 0 to 4. The status bar gets the message
 * panel and the list allows multiple selection. refs() hands out references to all nine controls.
 */
#include "catalogue/CatalogueControls.h"

namespace kov::catalogue {

OwnedCatalogueControls::OwnedCatalogueControls()
    : form("frmLibexplr"),
      treLibTree("treLibTree"),
      lvwLibList("lvwLibList"),
      picSep("picSep"),
      picBrwse("picBrwse"),
      cmdBrwse{{controls::Button("cmdBrwse", 0), controls::Button("cmdBrwse", 1), controls::Button("cmdBrwse", 2),
                controls::Button("cmdBrwse", 3), controls::Button("cmdBrwse", 4)}},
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
