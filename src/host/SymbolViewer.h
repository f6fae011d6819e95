#pragma once
// The suite's symbol viewer (module "KOVSMBVIEWER"), a component of its own:
// "view symbol" creates a new one in place of the previous one, gives it the
// symbol and then the command "KOVSMBVIEWER,LIB,<library path>". Its
// notification event carries a module name and a command string.
#include <functional>
#include <string>
#include <vector>

#include "kernel/Objects.h"

namespace kov::host {

class SymbolViewer {
 public:
  virtual ~SymbolViewer() = default;
  // The symbol to show, as the kernel's current symbol holds it.
  virtual void setSymbol(const kernel::Symbol& symbol) = 0;
  // A command of the suite's protocol for module "KOVSMBVIEWER".
  virtual void command(const std::string& command) = 0;
  // The open design changed ("UP").
  virtual void refresh() = 0;

  // The viewer's notification event: module name and command string.
  std::function<void(const std::string& module, const std::string& command)> onNotify;
};

// A viewer without a window: keeps what it was given, one line each
// ("symbol <name>", "command <text>", "refresh"), for headless hosts, the
// script mode and tests.
class RecordingSymbolViewer : public SymbolViewer {
 public:
  void setSymbol(const kernel::Symbol& symbol) override {
    symbol_ = symbol;
    received.push_back("symbol " + symbol.name);
  }
  void command(const std::string& command) override { received.push_back("command " + command); }
  void refresh() override { received.push_back("refresh"); }
  const kernel::Symbol& symbol() const { return symbol_; }

  std::vector<std::string> received;

 private:
  kernel::Symbol symbol_;
};

}  // namespace kov::host
