/*
 * Ties the explorer context to its three forms: the explorer window, the four-button message box
 * that fourButtonBox shows, and the splash form. Load shows the explorer and reports whether it is
 * still up.
 */
#include "host/ExplorerComponent.h"

#include "host/core/Commands.h"

namespace kov {

ExplorerComponent::ExplorerComponent(Kernel& kernel, Desktop& desktop)
    : ExplorerContext(kernel, desktop), explorer_(*this), msgBox_(*this), splash_(*this) {
  bindForms();
}

ExplorerComponent::ExplorerComponent(Kernel& kernel, Desktop& desktop, const std::filesystem::path& userFolder)
    : ExplorerContext(kernel, desktop, UserSettings(userFolder)), explorer_(*this), msgBox_(*this), splash_(*this) {
  bindForms();
}

// Message box and splash are unloaded, but the explorer window is only dropped, so its unload
// sequence does not run here.
ExplorerComponent::~ExplorerComponent() {
  msgBox_.Unload();
  splash_.Unload();
  explorer_.DropWindow();
}

void ExplorerComponent::bindForms() {
  fourButtonBox = [this](const std::string& prompt, int32_t flags, const std::string& title) {
    return msgBox_.ShowMe(prompt, flags, title);
  };
}

void ExplorerComponent::SetDropData(const std::vector<EXP_SEARCHRESULT>& m_DropData) {
  desktop.setScreenPointer(ui::MousePointer::Hourglass);
  dropData.assign(m_DropData.begin(), m_DropData.end());
  desktop.setScreenPointer(ui::MousePointer::Default);
}

bool ExplorerComponent::Load(int16_t iMode) {
  explorer_.Show();
  explorer_.ShowPrevw();
  // Start-up may have unloaded the window or left it hidden; then nothing else is done.
  if (!explorer_.loaded() || !explorer_.visible()) return false;
  // Mode 0 shows it normal, 1 minimized; any other mode keeps the current state.
  if (iMode == 0) {
    explorer_.setWindowState(ui::WindowState::Normal);
  } else if (iMode == 1) {
    explorer_.setWindowState(ui::WindowState::Minimized);
  }
  desktop.activateWindow(explorer_.caption());
  if (kernelString("ChkPathExplr") == "1") explorer_.AP_ExeCmd(std::string(kModuleExplorer) + ",UP");
  // The library-location refresh may have ended the explorer.
  return explorer_.loaded() && explorer_.visible();
}

}  // namespace kov
