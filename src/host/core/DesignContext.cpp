/*
 * Loads the names of the open design, its current sheet and its current page from the kernel into
 * the context. Callers use the false result to stop when no design is open.
 */
#include "host/core/DesignContext.h"

#include "host/core/MessageBox.h"

namespace kov {

bool RefreshDesignContext(ExplorerContext& ctx) {
  Kernel& k = ctx.kernel;
  const int32_t database = k.DB_DataBase();
  // Only a positive database number counts as an open design; zero or a negative value shows the
  // stop box.
  if (database <= 0) {
    MessageBoxEx(ctx, ctx.message("Start Main Application", "991254"), kMbIconStop,
                 ctx.kernelString("PRODUCT_NAME") + " - " + ctx.message("Library Search Engine", "3328"));
    return false;
  }
  // Each name is read from the kernel by object number and converted from its pointer form to
  // text.
  auto name = [&](int32_t object) { return ProfileAccess::stringFromPointer(k.O_GetName(object)); };
  DesignContext& d = ctx.design;
  d.designName = name(database);
  // The kernel numbers sheets by their objects in the hierarchy map.
  d.hierarchy = k.DB_CurHier();
  d.hierarchyName = name(d.hierarchy);
  d.page = k.DB_CurPage();
  d.pageName = name(k.DB_Page(d.page));
  return true;
}

}  // namespace kov
