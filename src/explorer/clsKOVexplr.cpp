#include "kovexplr/clsKOVexplr.h"

#include <utility>

#include "explorer/ExplorerComponent.h"

// The constructor over the component's own Qt desktop lives with the Qt layer.

clsKOVexplr::clsKOVexplr(kov::kernel::Kernel& kernel, kov::host::Desktop& desktop)
    : component_(std::make_unique<kov::explorer::ExplorerComponent>(kernel, desktop)) {
  bindEvents();
}

clsKOVexplr::clsKOVexplr(kov::kernel::Kernel& kernel, std::unique_ptr<kov::host::Desktop> ownDesktop)
    : ownDesktop_(std::move(ownDesktop)),
      component_(std::make_unique<kov::explorer::ExplorerComponent>(kernel, *ownDesktop_)) {
  bindEvents();
}

clsKOVexplr::~clsKOVexplr() {
  // A close request: unless "EX" came first the window is only hidden.
  if (component_) component_->explorer().Unload();
}

void clsKOVexplr::bindEvents() {
  // Bound once: rebinding could replace a handler while it runs.
  if (component_->link.NotifyClass && component_->link.UploadDropData) return;
  component_->link.NotifyClass = [this](std::string& module, std::string& command) {
    if (NotifyServer) NotifyServer(module, command);
  };
  component_->link.UploadDropData = [this] {
    if (!LoadDropData) return;
    const std::vector<EXP_SEARCHRESULT> results(component_->link.dropResults);
    LoadDropData(results);
  };
}

void clsKOVexplr::SetDropData(const std::vector<EXP_SEARCHRESULT>& m_DropData) {
  bindEvents();
  component_->SetDropData(m_DropData);
}

bool clsKOVexplr::Load(int16_t iMode) {
  bindEvents();
  return component_->Load(iMode);
}

std::string clsKOVexplr::SeverPath() const { return component_->link.serverPath; }

void clsKOVexplr::SeverPath(const std::string& path) { component_->link.serverPath = path; }

void clsKOVexplr::NotifyMe(const std::string& /*name*/, const std::string& sCommand) {
  if (sCommand.empty()) return;
  bindEvents();
  component_->explorer().AP_ExeCmd(sCommand);
}

kov::explorer::ExplorerComponent& clsKOVexplr::component() {
  bindEvents();
  return *component_;
}
