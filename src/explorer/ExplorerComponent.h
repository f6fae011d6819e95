#pragma once
// The explorer inside one host: its services, settings, host link and
// presentation, the open design's context, and its forms. clsKOVexplr is the
// host's handle on it; hosts that drive the forms directly (Qt views,
// scripts, tests) reach the forms here.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "dialogs/frmSplash.h"
#include "explorer/frmLibexplr.h"
#include "host/DesignContext.h"
#include "host/ExplorerSettings.h"
#include "host/HostLink.h"
#include "host/Presentation.h"
#include "host/Services.h"
#include "host/frmTVRMsgBox.h"
#include "kovexplr/SearchResult.h"

namespace kov::explorer {

class ExplorerComponent {
 public:
  // Per-user store and lock file in UserSettings::defaultFolder().
  ExplorerComponent(kernel::Kernel& kernel, host::Desktop& desktop);
  ExplorerComponent(kernel::Kernel& kernel, host::Desktop& desktop, const std::filesystem::path& userFolder);
  // Loaded forms are dropped from the desktop without their unload sequence.
  ~ExplorerComponent();
  ExplorerComponent(const ExplorerComponent&) = delete;
  ExplorerComponent& operator=(const ExplorerComponent&) = delete;

  host::Services services;
  host::ExplorerSettings settings;
  host::HostLink link;
  host::Presentation presentation;
  host::DesignContext design;

  frmLibexplr& explorer() { return explorer_; }
  host::frmTVRMsgBox& msgBox() { return msgBox_; }
  dialogs::frmSplash& splash() { return splash_; }

  // The members of clsKOVexplr.
  void SetDropData(const std::vector<EXP_SEARCHRESULT>& m_DropData);
  bool Load(int16_t iMode);

 private:
  void bindForms();

  frmLibexplr explorer_;
  host::frmTVRMsgBox msgBox_;
  dialogs::frmSplash splash_;
};

}  // namespace kov::explorer
