#pragma once
// The suite's main application as far as the explorer sees it: it fills the
// kernel's shared strings, opens the workspace's design, creates the explorer
// component through its front end, sets SeverPath, loads the explorer, keeps
// the drop records the explorer uploads and hands them back on "DROP,",
// relays commands between modules, prints every event it receives, and ends
// on "SHUTDOWN". It uses the component's public headers only.
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ExplorerFrontend.h"
#include "HostOptions.h"
#include "ModuleRelay.h"
#include "kovexplr/SuiteKernel.h"
#include "kovexplr/clsKOVexplr.h"

namespace kovhost {

class Host {
 public:
  using Printer = std::function<void(const std::string& line)>;

  // programDir: the folder of the kovhost program (kovlib, the sample workspace
  // and share/kovexplr are found from there). scripted: a script run (a fresh
  // per-user store). frontend: what the explorer is created over.
  Host(HostOptions options, std::string programDir, bool scripted, std::unique_ptr<ExplorerFrontend> frontend,
       Printer print);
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
  // A Load succeeded and no "SHUTDOWN" came since: the explorer window exists.
  bool explorerLoaded() const { return loaded_; }
  // Called once the explorer sent "SHUTDOWN" (interactive: quit).
  std::function<void()> onShutdown;

  void print(const std::string& line) const { print_(line); }
  // Sets the host main window's width (twips) that the explorer keeps clear of.
  void setMainWidth(int twips);

  clsKOVexplr& explorer() const { return *explorer_; }
  ModuleRelay& modules() { return *relay_; }
  kov::kernel::SuiteKernel& kernel() { return *kernel_; }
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
  bool loaded_ = false;

  // Destroyed in reverse: the explorer before its front end (the desktops),
  // the front end before the kernel.
  std::unique_ptr<kov::kernel::SuiteKernel> kernel_ = kov::kernel::createSuiteKernel();
  std::unique_ptr<ModuleRelay> relay_;
  std::unique_ptr<ExplorerFrontend> frontend_;
  std::unique_ptr<clsKOVexplr> explorer_;
};

}  // namespace kovhost
