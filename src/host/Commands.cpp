/*
 * Builds the comma-separated command strings that pass between suite modules and sends them
 * through the host link's NotifyClass callback, which drops them when it is unset. It also writes
 * the explorer's state record as a kernel string and reads any module's record to tell whether it
 * is busy.
 */
#include "host/Commands.h"

#include <string_view>

#include "controls/Form.h"
#include "support/FieldParser.h"

namespace kov::host {

void AP_SendCmd(HostLink& link, const std::string& name, const std::string& cmd) {
  if (!link.NotifyClass) return;
  // The host receives copies: what it does to them stays with it.
  std::string module = name;
  std::string command = cmd;
  link.NotifyClass(module, command);
}

void AP_SendCmdAll(HostLink& link, const std::string& cmd) { AP_SendCmd(link, kModuleExplorer, cmd); }

// Skips the explorer itself and any module whose kernel string is empty; "KOVSCHED" with "UP" goes
// out as NotifyClass("KOVSCHED", "KOVSCHED,UP").
void SendToModule(const Services& services, HostLink& link, const std::string& name, const std::string& cmd) {
  if (name == kModuleExplorer) return;
  if (services.kernelString(name).empty()) return;  // not running
  AP_SendCmd(link, name, name + "," + cmd);
}

// Goes out under the explorer's name: "UP" becomes NotifyClass("KOVEXPLR", "All,UP").
void SendToAll(HostLink& link, const std::string& cmd) { AP_SendCmdAll(link, std::string(kModuleAll) + "," + cmd); }

void raiseUploadDropData(HostLink& link) {
  if (link.UploadDropData) link.UploadDropData();
}

// "Library Explorer", 2 and busy give "Library Explorer,2,0,-1,0".
std::string explorerStateRecord(const std::string& caption, int windowState, bool busy) {
  return caption + "," + std::to_string(windowState) + ",0," + (busy ? "-1" : "0") + ",0";
}

void PublishExplorerState(Services& services, const HostLink& link, bool running, bool busy) {
  if (!running) {
    services.kernel.E_SetString(kModuleExplorer, "");
    return;
  }
  std::string caption;
  int state = 0;
  // Without a main form the record carries an empty caption and state 0.
  if (link.mainForm != nullptr) {
    caption = link.mainForm->caption();
    state = static_cast<int>(link.mainForm->windowState());
  }
  services.kernel.E_SetString(kModuleExplorer, explorerStateRecord(caption, state, busy));
}

bool isStateRecordBusy(const std::string& record) {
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
  // Fields count from 1: in "KOVSCHED,0,0,-1,0" field 4 is "-1", so the module is busy; a record
  // with fewer fields is tested only on the fields it has.
  for (std::size_t i = 3; i <= 5; ++i) {
    if (i <= fields.size() && support::CommandFieldValue(fields[i - 1]) != 0.0) return true;
  }
  return false;
}

bool IsModuleBusy(const Services& services, const std::string& name) {
  return isStateRecordBusy(services.kernelString(name));
}

}  // namespace kov::host
