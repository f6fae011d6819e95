/*
 * Maps explorer menu positions to help topic numbers and shows those topics in the kernel's help
 * viewer. HelpContext checks the positions against their limits, stores the topic in the context,
 * and opens it only when the kernel's help mode or the force flag allows it. ContextHelp opens the
 * stored topic directly.
 */
#include "host/core/Help.h"

#include "host/core/MessageBox.h"

namespace kov {

// Each level adds its own offset on top of the levels above it. For example, menu 2 and submenu 3
// give 13301 + 2 + 2×133 = 13569. A nonzero lower level with a zero level above it gives 0.
int32_t HelpTopicNumber(int32_t menu, int32_t subMenu, int32_t tool, int32_t subTool) {
  const int32_t menuBase = (menu - 1) * 13301;
  if (subTool != 0) {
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

std::string HelpLimitMessage(const ExplorerContext& ctx, int32_t menu, int32_t subMenu, int32_t tool,
                             int32_t subTool) {
  std::string text;
  // Each violated limit adds its message, joined by single spaces, so several can show in one box.
  auto add = [&](bool violated, std::string_view defaultText, std::string_view id) {
    if (!violated) return;
    if (!text.empty()) text += ' ';
    text += ctx.message(defaultText, id);
  };
  add(menu > 11, "Menu No: exceeds 11", "56133");
  add(subMenu > 100, "SubMenu No. exceeds 100", "56134");
  add(tool > 11, "Tool No: exceeds 11", "56135");
  add(subTool > 11, "SubTool No: exceeds 11", "56136");
  return text;
}

int32_t HelpMode(ExplorerContext& ctx) {
  int32_t mode = 0;
  // Without the system table the mode stays 0, so help is shown only when forced.
  const void* table = ctx.kernel.E_SysTable(kHelpModeTable);
  if (table != nullptr) {
    ctx.kernel.E_MemCopy(&mode, static_cast<const unsigned char*>(table) + kHelpModeOffset, sizeof mode);
  }
  return mode;
}

void HelpContext(ExplorerContext& ctx, int16_t menu, int16_t subMenu, int16_t tool, int16_t subTool, bool force) {
  int32_t mode = HelpMode(ctx);
  if (force) mode = 1;
  const std::string limits = HelpLimitMessage(ctx, menu, subMenu, tool, subTool);
  // An out-of-range position shows the limit messages and returns before the topic is stored, so
  // the previous topic stays current.
  if (!limits.empty()) {
    MessageBoxEx(ctx, limits, 0);
    return;
  }
  ctx.helpTopic = HelpTopicNumber(menu, subMenu, tool, subTool);
  if (mode != 0) {
    ctx.kernel.H_DispTopic(0, ctx.helpFilePath, ctx.helpTopic);
    PositionHelpWindow(ctx);
  }
}

// Opens the topic last stored by HelpContext, whatever the help mode; it starts at 0.
void ContextHelp(ExplorerContext& ctx) {
  ctx.kernel.H_DispTopic(0, ctx.helpFilePath, ctx.helpTopic);
  PositionHelpWindow(ctx);
}

void PositionHelpWindow(ExplorerContext& ctx) { ctx.desktop.helpCommand(ctx.helpFilePath, kHelpPositionCommand); }

void QuitHelp(ExplorerContext& ctx) { ctx.desktop.quitHelp(ctx.helpFilePath); }

}  // namespace kov
