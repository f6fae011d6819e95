#pragma once
// Public face of the Library Explorer component (libkovexplr). A host creates
// clsKOVexplr over its kernel, sets SeverPath, may hand over drop records, and
// calls Load; the explorer talks back through the two event callbacks.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kovexplr/SearchResult.h"

namespace kov::kernel {
class Kernel;
}
namespace kov::host {
class Desktop;
}
namespace kov::explorer {
class ExplorerComponent;  // the explorer's inside: forms and shared state
}

class clsKOVexplr {
 public:
  // With the component's own Qt desktop and windows (a QApplication must
  // exist): the one a host uses. The kernel (kovexplr/Kernel.h, or the
  // stand-in of kovexplr/SuiteKernel.h) must outlive the object.
  explicit clsKOVexplr(kov::kernel::Kernel& kernel);
  // In-tree only (Desktop is not a public type): over a given desktop
  // (headless use, scripted hosts, tests).
  clsKOVexplr(kov::kernel::Kernel& kernel, kov::host::Desktop& desktop);
  // In-tree only: over a desktop the class owns (the Qt constructor delegates here).
  clsKOVexplr(kov::kernel::Kernel& kernel, std::unique_ptr<kov::host::Desktop> ownDesktop);
  // Asks the explorer window to close (it only hides unless "EX" came first).
  ~clsKOVexplr();
  clsKOVexplr(const clsKOVexplr&) = delete;
  clsKOVexplr& operator=(const clsKOVexplr&) = delete;

  // Copies the drop records the explorer asked for ("DROP,").
  void SetDropData(const std::vector<EXP_SEARCHRESULT>& m_DropData);
  // Opens the explorer window: 0 normal, 1 minimised, other values keep the
  // window state. True when the window is loaded and visible at the end.
  bool Load(int16_t iMode);
  std::string SeverPath() const;
  void SeverPath(const std::string& path);
  // Runs a command string of another module ("KOVEXPLR,EX"); "" does nothing.
  void NotifyMe(const std::string& name, const std::string& sCommand);

  // Events. NotifyServer passes module name and command by reference.
  std::function<void(std::string& module, std::string& command)> NotifyServer;
  std::function<void(const std::vector<EXP_SEARCHRESULT>& m_DropResults)> LoadDropData;

  // In-tree only: the explorer's inside, for code that drives the forms
  // directly (kovhost's script mode, tests).
  kov::explorer::ExplorerComponent& component();

 private:
  // Routes the explorer form's events to NotifyServer and LoadDropData.
  void bindEvents();

  std::unique_ptr<kov::host::Desktop> ownDesktop_;
  std::unique_ptr<kov::explorer::ExplorerComponent> component_;
};
