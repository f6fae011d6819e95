#include "ModuleRelay.h"

namespace kovhost {

namespace {

constexpr const char* kExplorer = "KOVEXPLR";
constexpr const char* kMain = "KOVWINXP";

// The state record of a running module: caption, window state, three numbers.
std::string stateRecord(const SimulatedModule& module) { return module.caption + ",0,0,0,0"; }

}  // namespace

std::string firstField(const std::string& command) { return command.substr(0, command.find(',')); }

// Spelled as the suite's settings write it; shared string names match without case.
std::string windowHandleKey(const std::string& module) { return "mw_" + module; }

ModuleRelay::ModuleRelay(kov::kernel::Kernel& kernel) : kernel_(kernel) {
  modules_.push_back({kMain, "Tavro2K", false, {}, 0});
  // Fixed handles, so that a script gives the same output every run.
  modules_.push_back({"KOVSCHED", "Schematic Editor", false, {}, 0x10012});
  modules_.push_back({"KOVLAYED", "Layout Editor", false, {}, 0x10014});
}

SimulatedModule* ModuleRelay::find(const std::string& name) {
  for (SimulatedModule& module : modules_) {
    if (module.name == name) return &module;
  }
  return nullptr;
}

const SimulatedModule* ModuleRelay::module(const std::string& name) const {
  return const_cast<ModuleRelay*>(this)->find(name);
}

bool ModuleRelay::setRunning(const std::string& name, bool running) {
  SimulatedModule* module = find(name);
  if (module == nullptr) return false;
  module->running = running;
  kernel_.E_SetString(module->name, running ? stateRecord(*module) : std::string());
  if (module->windowHandle != 0)
    kernel_.E_SetString(windowHandleKey(module->name), running ? std::to_string(module->windowHandle) : "0");
  return true;
}

void ModuleRelay::deliver(SimulatedModule& module, const std::string& command) {
  module.received.push_back(command);
  // The main application answers a drop request with the records it keeps.
  if (module.name == kMain && command.rfind(std::string(kMain) + ",DROP,", 0) == 0 && onDropRequest) onDropRequest();
}

void ModuleRelay::route(const std::string& moduleName, const std::string& command) {
  if (moduleName == kExplorer && command == "SHUTDOWN") {
    if (onShutdown) onShutdown();
    return;
  }
  const std::string target = firstField(command);
  if (target == "All") {
    for (SimulatedModule& module : modules_) {
      if (module.running) deliver(module, command);
    }
    pending_.push_back(command);
    return;
  }
  if (SimulatedModule* module = find(target)) deliver(*module, command);
}

std::string ModuleRelay::takePending() {
  if (pending_.empty()) return {};
  std::string command = std::move(pending_.front());
  pending_.pop_front();
  return command;
}

}  // namespace kovhost
