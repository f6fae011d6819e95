#pragma once
// The command strings between suite modules: sending through the host, the
// explorer's state record under "KOVEXPLR" and the busy test of any module.
#include <string>

#include "host/HostLink.h"
#include "host/Services.h"

namespace kov::host {

inline constexpr const char* kModuleExplorer = "KOVEXPLR";
inline constexpr const char* kModuleMain = "KOVWINXP";
inline constexpr const char* kModuleSchematic = "KOVSCHED";
inline constexpr const char* kModuleLayout = "KOVLAYED";
inline constexpr const char* kModuleSymbolViewer = "KOVSMBVIEWER";
inline constexpr const char* kModuleAll = "All";

// Raises NotifyClass(name, cmd); the host receives NotifyServer(name, cmd).
void AP_SendCmd(HostLink& link, const std::string& name, const std::string& cmd);
// Raises NotifyClass("KOVEXPLR", cmd).
void AP_SendCmdAll(HostLink& link, const std::string& cmd);
// Sends name & "," & cmd to a running module other than the explorer.
void SendToModule(const Services& services, HostLink& link, const std::string& name, const std::string& cmd);
// Broadcasts "All," & cmd.
void SendToAll(HostLink& link, const std::string& cmd);
// Raises UploadDropData: the host then receives the drop results.
void raiseUploadDropData(HostLink& link);

// caption "," window state "," "0" "," busy (-1 or 0) "," "0"
std::string explorerStateRecord(const std::string& caption, int windowState, bool busy);
// Writes the explorer's state record from the main form's caption and window
// state, or "" when not running.
void PublishExplorerState(Services& services, const HostLink& link, bool running, bool busy);
// The module's state record is non-empty and its field 3, 4 or 5 is not 0.
bool IsModuleBusy(const Services& services, const std::string& name);
bool isStateRecordBusy(const std::string& record);

}  // namespace kov::host
