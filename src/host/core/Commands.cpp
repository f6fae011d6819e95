/*
 * Sends commands and state to the host and to other suite modules. Every send goes through
 * AP_SendCmd, which raises the NotifyClass event with a module name and a command string. The
 * explorer publishes its own state as a comma-separated record in the kernel string named by its
 * module. Other modules' records are read back from their kernel strings to check whether they are
 * running or busy.
 */
#include "host/core/Commands.h"

#include <string_view>

#include "controls/Form.h"
#include "support/FieldParser.h"

namespace kov {

void AP_SendCmd(ExplorerContext& ctx, const std::string& name, const std::string& cmd) {
  // With no event handler set, the command is dropped silently.
  if (!ctx.NotifyClass) return;
  // The host receives copies: what it does to them stays with it.
  std::string module = name;
  std::string command = cmd;
  ctx.NotifyClass(module, command);
}

void AP_SendCmdAll(ExplorerContext& ctx, const std::string& cmd) { AP_SendCmd(ctx, kModuleExplorer, cmd); }

// The explorer never targets itself, and a module whose kernel string is empty counts as not
// running and gets nothing.
void SendToModule(ExplorerContext& ctx, const std::string& name, const std::string& cmd) {
  if (name == kModuleExplorer) return;
  if (ctx.kernelString(name).empty()) return;  // not running
  // The module name is repeated at the front of the command, so "LIB,x" is sent as "<name>,LIB,x".
  AP_SendCmd(ctx, name, name + "," + cmd);
}

void SendToAll(ExplorerContext& ctx, const std::string& cmd) {
  AP_SendCmdAll(ctx, std::string(kModuleAll) + "," + cmd);
}

void RaiseUploadDropData(ExplorerContext& ctx) {
  if (ctx.UploadDropData) ctx.UploadDropData();
}

// For example, caption "Lib", state 2 and busy give "Lib,2,0,-1,0"; the busy flag is the fourth
// field.
std::string ExplorerStateRecord(const std::string& caption, int windowState, bool busy) {
  return caption + "," + std::to_string(windowState) + ",0," + (busy ? "-1" : "0") + ",0";
}

void PublishExplorerState(ExplorerContext& ctx, bool running, bool busy) {
  if (!running) {
    // An empty string marks the explorer as not running, which is the same test SendToModule
    // applies to other modules.
    ctx.kernel.E_SetString(kModuleExplorer, "");
    return;
  }
  std::string caption;
  int state = 0;
  // Before the main form is set, an empty caption and state 0 are published.
  if (ctx.mainForm != nullptr) {
    caption = ctx.mainForm->caption();
    state = static_cast<int>(ctx.mainForm->windowState());
  }
  ctx.kernel.E_SetString(kModuleExplorer, ExplorerStateRecord(caption, state, busy));
}

bool IsStateRecordBusy(const std::string& record) {
  if (record.empty()) return false;
  // Plain split at every comma: a caption with commas shifts the fields.
  std::vector<std::string_view> fields;
  std::string_view rest(record);
  while (true) {
    const auto comma = rest.find(',');
    fields.push_back(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  // Fields three to five are checked, using 1-based numbers. In "Lib,2,0,-1,0" the fourth field is
  // "-1", so the record reads as busy. The size check lets short records count as idle.
  for (std::size_t i = 3; i <= 5; ++i) {
    if (i <= fields.size() && CommandFieldValue(fields[i - 1]) != 0.0) return true;
  }
  return false;
}

bool IsModuleBusy(ExplorerContext& ctx, const std::string& name) {
  return IsStateRecordBusy(ctx.kernelString(name));
}

}  // namespace kov
