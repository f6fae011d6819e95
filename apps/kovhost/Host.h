#pragma once
// The suite's main application as far as the explorer sees it: it fills the
// kernel's shared strings, opens the workspace's design, creates the explorer
// component over a Qt desktop (or a script desktop), sets SeverPath, loads the
// explorer, keeps the drop records the explorer uploads and hands them back on
// "DROP,", relays commands between modules, prints every event it receives,
// and ends on "SHUTDOWN".
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HostOptions.h"
#include "ModuleRelay.h"
#include "kernel/RealKernel.h"
#include "kovexplr/clsKOVexplr.h"

namespace kov::explorer {
class ExplorerComponent;
}
namespace kov::ui {
class QtDesktop;
}

namespace kovhost {

class ScriptDesktop;

class Host {
 public:
  using Printer = std::function<void(const std::string& line)>;

  // programDir: the folder of the kovhost program (kovlib, the sample workspace
  // and share/kovexplr are found from there). scripted: a script desktop answers.
  Host(HostOptions options, std::string programDir, bool scripted, Printer print);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Workspace, kernel strings, design, help display and the component. False
  // with a reason when the workspace cannot be had.
  bool start(std::string* error);

  // Load(mode), printed as "Load true" or "Load false".
  bool load(int16_t mode);
  // A command for the explorer (NotifyMe), then the broadcasts it caused.
  void send(const std::string& command);
  // Delivers the broadcasts waiting for the explorer.
  void flush();

  bool shutdownReceived() const { return shutdown_; }
  // Called once the explorer sent "SHUTDOWN" (interactive: quit).
  std::function<void()> onShutdown;

  void print(const std::string& line) const { print_(line); }
  // Sets the host main window's width (twips) that the explorer keeps clear of.
  void setMainWidth(int twips);

  clsKOVexplr& explorer() const { return *explorer_; }
  kov::explorer::ExplorerComponent& component() const;
  kov::ui::QtDesktop& qtDesktop() const { return *qt_; }
  ScriptDesktop* scriptDesktop() const { return script_.get(); }
  ModuleRelay& modules() { return *relay_; }
  kov::kernel::RealKernel& kernel() { return kernel_; }
  const std::vector<EXP_SEARCHRESULT>& dropRecords() const { return dropRecords_; }
  const std::string& workspace() const { return workspace_; }
  const std::string& serverPath() const { return serverPath_; }

 private:
  bool resolveWorkspace(std::string* error);
  void setKernelStrings();
  void openDesign();

  HostOptions options_;
  std::string programDir_;
  bool scripted_;
  Printer print_;
  std::string workspace_;
  std::string serverPath_;
  std::unique_ptr<QTemporaryDir> userConfig_;
  std::vector<EXP_SEARCHRESULT> dropRecords_;
  bool shutdown_ = false;

  // Destroyed in reverse: the explorer before its desktops, the desktops
  // before the kernel.
  kov::kernel::RealKernel kernel_;
  std::unique_ptr<ModuleRelay> relay_;
  std::unique_ptr<kov::ui::QtDesktop> qt_;
  std::unique_ptr<ScriptDesktop> script_;
  std::unique_ptr<clsKOVexplr> explorer_;
};

}  // namespace kovhost
