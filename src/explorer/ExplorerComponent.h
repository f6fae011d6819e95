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

namespace kov {

class ExplorerComponent {
 public:
  // Per-user store and lock file in UserSettings::defaultFolder().
  ExplorerComponent(Kernel& kernel, Desktop& desktop);
  ExplorerComponent(Kernel& kernel, Desktop& desktop, const std::filesystem::path& userFolder);
  // Loaded forms are dropped from the desktop without their unload sequence.
  ~ExplorerComponent();
  ExplorerComponent(const ExplorerComponent&) = delete;
  ExplorerComponent& operator=(const ExplorerComponent&) = delete;

  Services services;
  ExplorerSettings settings;
  HostLink link;
  Presentation presentation;
  DesignContext design;

  frmLibexplr& explorer() { return explorer_; }
  frmTVRMsgBox& msgBox() { return msgBox_; }
  frmSplash& splash() { return splash_; }

  // The members of clsKOVexplr.
  void SetDropData(const std::vector<EXP_SEARCHRESULT>& m_DropData);
  bool Load(int16_t iMode);

 private:
  void bindForms();

  frmLibexplr explorer_;
  frmTVRMsgBox msgBox_;
  frmSplash splash_;
};

}  // namespace kov
