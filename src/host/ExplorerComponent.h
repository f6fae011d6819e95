#pragma once
// The explorer inside one host: its process-wide state and services
// (ExplorerContext) and its forms. clsKOVexplr is the host's handle on it;
// hosts that drive the forms directly (Qt views, scripts, tests) reach the
// forms here.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "dialogs/frmSplash.h"
#include "host/core/ExplorerContext.h"
#include "host/frmLibexplr.h"
#include "host/frmTVRMsgBox.h"
#include "kovexplr/SearchResult.h"

namespace kov {

class ExplorerComponent : public ExplorerContext {
 public:
  // Per-user store and lock file in UserSettings::defaultFolder().
  ExplorerComponent(Kernel& kernel, Desktop& desktop);
  ExplorerComponent(Kernel& kernel, Desktop& desktop, const std::filesystem::path& userFolder);
  // Loaded forms are dropped from the desktop without their unload sequence.
  ~ExplorerComponent() override;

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
