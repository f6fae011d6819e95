/*
 * Builds the explorer component's services, then its explorer window, message box and splash over
 * them, and routes the presentation's four-button box through the message box form. Load shows the
 * explorer and its preview, sets the window state from the mode and may run a library-location
 * refresh.
 */
#include "explorer/ExplorerComponent.h"

#include "host/Commands.h"

namespace kov::explorer {

ExplorerComponent::ExplorerComponent(kernel::Kernel& kernel, host::Desktop& desktop)
    : services(kernel, desktop), explorer_(*this), msgBox_(services, presentation), splash_(services, presentation) {
  bindForms();
}

ExplorerComponent::ExplorerComponent(kernel::Kernel& kernel, host::Desktop& desktop,
                                     const std::filesystem::path& userFolder)
    : services(kernel, desktop, support::UserSettings(userFolder)),
      explorer_(*this),
      msgBox_(services, presentation),
      splash_(services, presentation) {
  bindForms();
}

ExplorerComponent::~ExplorerComponent() {
  msgBox_.Unload();
  splash_.Unload();
  explorer_.DropWindow();
}

void ExplorerComponent::bindForms() {
  presentation.fourButtonBox = [this](const std::string& prompt, int32_t flags, const std::string& title) {
    // Every four-button prompt of the presentation goes through this one message box form.
    return msgBox_.ShowMe(prompt, flags, title);
  };
}

void ExplorerComponent::SetDropData(const std::vector<EXP_SEARCHRESULT>& m_DropData) {
  services.desktop.setScreenPointer(controls::MousePointer::Hourglass);
  link.dropData.assign(m_DropData.begin(), m_DropData.end());
  services.desktop.setScreenPointer(controls::MousePointer::Default);
}

bool ExplorerComponent::Load(int16_t iMode) {
  explorer_.Show();
  explorer_.ShowPrevw();
  if (!explorer_.loaded() || !explorer_.visible()) return false;
  // Mode 0 restores the window and 1 minimises it; any other value leaves the window state as it
  // is.
  if (iMode == 0) {
    explorer_.setWindowState(controls::WindowState::Normal);
  } else if (iMode == 1) {
    explorer_.setWindowState(controls::WindowState::Minimized);
  }
  services.desktop.activateWindow(explorer_.caption());
  if (services.kernelString("ChkPathExplr") == "1") explorer_.AP_ExeCmd(std::string(host::kModuleExplorer) + ",UP");
  // The library-location refresh may have ended the explorer.
  return explorer_.loaded() && explorer_.visible();
}

}  // namespace kov::explorer
