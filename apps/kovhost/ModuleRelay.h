#pragma once
// The host's relay between suite modules. Besides the explorer, the main
// application ("KOVWINXP"), the schematic editor ("KOVSCHED") and the layout
// editor ("KOVLAYED") are simulated: each has a state record that the host
// publishes in the kernel's shared strings while the module runs, and keeps
// the commands delivered to it. The two editors publish their main window
// handle too ("mw_" and the module name; "0" while stopped), which the
// explorer reads to offer Send To. A command is addressed by its first field:
// "All," goes to every running module and back to the explorer.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "kovexplr/Kernel.h"

namespace kovhost {

struct SimulatedModule {
  std::string name;
  std::string caption;
  bool running = false;
  std::vector<std::string> received;  // commands delivered, oldest first
  // The main window handle published while it runs; 0: it publishes none.
  int windowHandle = 0;
};

class ModuleRelay {
 public:
  explicit ModuleRelay(kov::kernel::Kernel& kernel);

  // Starts or stops a simulated module: its state record (and an editor's
  // window handle) is published, or emptied (the handle set to "0").
  bool setRunning(const std::string& name, bool running);
  const std::vector<SimulatedModule>& modules() const { return modules_; }
  const SimulatedModule* module(const std::string& name) const;

  // Handles a command the explorer sent under a module name (NotifyServer).
  void route(const std::string& module, const std::string& command);

  // What the relay asks of the host.
  std::function<void()> onShutdown;     // "KOVEXPLR", "SHUTDOWN"
  std::function<void()> onDropRequest;  // "KOVWINXP,DROP,KOVEXPLR"

  // Commands for the explorer that wait until the current call into it returns.
  bool hasPending() const { return !pending_.empty(); }
  std::string takePending();

 private:
  SimulatedModule* find(const std::string& name);
  void deliver(SimulatedModule& module, const std::string& command);

  kov::kernel::Kernel& kernel_;
  std::vector<SimulatedModule> modules_;
  std::deque<std::string> pending_;
};

// The first comma-separated field of a command.
std::string firstField(const std::string& command);
// The shared string that holds a module's main window handle.
std::string windowHandleKey(const std::string& module);

}  // namespace kovhost
