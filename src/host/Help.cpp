/*
 * Turns a menu, submenu, tool and subtool position into a help topic number and shows topics
 * through the kernel's H_DispTopic, then places the help window with a desktop help command.
 * HelpContext checks the limits first and stores the topic in the presentation, so ContextHelp can
 * show the same topic later. The help mode comes from a kernel system table.
 */
#include "host/Help.h"

#include "host/MessageBox.h"

namespace kov::host {

int32_t helpTopicNumber(int32_t menu, int32_t subMenu, int32_t tool, int32_t subTool) {
  // Each level adds its own offset to the menu base; e.g. (2, 3, 4, 0) gives 13301 + 3 + 2*133 +
  // 3*12 = 13606.
  const int32_t menuBase = (menu - 1) * 13301;
  if (subTool != 0) {
    // A deeper position without every level above it gives topic 0.
    if (menu == 0 || subMenu == 0 || tool == 0) return 0;
    return menuBase + 4 + (subMenu - 1) * 133 + (tool - 1) * 12 + (subTool - 1);
  }
  if (tool != 0) {
    if (menu == 0 || subMenu == 0) return 0;
    return menuBase + 3 + (subMenu - 1) * 133 + (tool - 1) * 12;
  }
  if (subMenu != 0) {
    if (menu == 0) return 0;
    return menuBase + 2 + (subMenu - 1) * 133;
  }
  return menu != 0 ? menuBase + 1 : 0;
}

std::string helpLimitMessage(const Services& services, int32_t menu, int32_t subMenu, int32_t tool, int32_t subTool) {
  std::string text;
  auto add = [&](bool violated, std::string_view defaultText, std::string_view id) {
    if (!violated) return;
    if (!text.empty()) text += ' ';
    text += services.message(defaultText, id);
  };
  add(menu > 11, "Menu No: exceeds 11", "56133");
  add(subMenu > 100, "SubMenu No. exceeds 100", "56134");
  add(tool > 11, "Tool No: exceeds 11", "56135");
  add(subTool > 11, "SubTool No: exceeds 11", "56136");
  return text;
}

int32_t helpMode(Services& services) {
  int32_t mode = 0;
  // A null table leaves mode 0, so help stays off unless forced.
  const void* table = services.kernel.E_SysTable(kHelpModeTable);
  if (table != nullptr) {
    services.kernel.E_MemCopy(&mode, static_cast<const unsigned char*>(table) + kHelpModeOffset, sizeof mode);
  }
  return mode;
}

void HelpContext(Services& services, Presentation& presentation, int16_t menu, int16_t subMenu, int16_t tool,
                 int16_t subTool, bool force) {
  int32_t mode = helpMode(services);
  if (force) mode = 1;
  const std::string limits = helpLimitMessage(services, menu, subMenu, tool, subTool);
  // An out-of-range position is only reported: the current topic is left unchanged and nothing is
  // shown.
  if (!limits.empty()) {
    MessageBoxEx(services, presentation, limits, 0);
    return;
  }
  presentation.helpTopic = helpTopicNumber(menu, subMenu, tool, subTool);
  if (mode != 0) {
    services.kernel.H_DispTopic(0, presentation.helpFilePath, presentation.helpTopic);
    positionHelpWindow(services, presentation);
  }
}

void ContextHelp(Services& services, const Presentation& presentation) {
  services.kernel.H_DispTopic(0, presentation.helpFilePath, presentation.helpTopic);
  positionHelpWindow(services, presentation);
}

void positionHelpWindow(Services& services, const Presentation& presentation) {
  services.desktop.helpCommand(presentation.helpFilePath, kHelpPositionCommand);
}

void quitHelp(Services& services, const Presentation& presentation) {
  services.desktop.quitHelp(presentation.helpFilePath);
}

}  // namespace kov::host
