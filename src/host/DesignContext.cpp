/*
 * Fills the explorer's design context from the kernel's open database, current sheet and page,
 * reading each name through the kernel's object-name call.
 */
#include "host/DesignContext.h"

#include "host/MessageBox.h"

namespace kov::host {

bool refreshDesignContext(Services& services, const Presentation& presentation, DesignContext& design) {
  kernel::Kernel& k = services.kernel;
  const int32_t database = k.DB_DataBase();
  // Returns before touching design, so a failed refresh leaves its old values.
  if (database <= 0) {
    MessageBoxEx(services, presentation, services.message("Start Main Application", "991254"), kMbIconStop,
                 services.kernelString("PRODUCT_NAME") + " - " + services.message("Library Search Engine", "3328"));
    return false;
  }
  auto name = [&](int32_t object) { return support::ProfileAccess::stringFromPointer(k.O_GetName(object)); };
  DesignContext& d = design;
  d.designName = name(database);
  // The kernel numbers sheets by their objects in the hierarchy map.
  d.hierarchy = k.DB_CurHier();
  d.hierarchyName = name(d.hierarchy);
  d.page = k.DB_CurPage();
  // The page index is mapped to its page object before its name is read.
  d.pageName = name(k.DB_Page(d.page));
  return true;
}

}  // namespace kov::host
