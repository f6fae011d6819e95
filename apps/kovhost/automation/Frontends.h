#pragma once
// The front ends of kovhost, part of its automation: the explorer over a Qt
// desktop that kovhost keeps, so that the kernel's help topics and the
// explorer's help commands reach one help window (a host with only the public
// headers cannot join the two), and the same for a script run, with every
// question answered by the script.
#include <functional>
#include <memory>
#include <string>

#include "ExplorerFrontend.h"

namespace kov::host {
class Desktop;
}
namespace kov::ui {
class QtDesktop;
}

namespace kovhost {

class ScriptDesktop;

class QtFrontend : public ExplorerFrontend {
 public:
  // A QApplication must exist.
  QtFrontend();
  ~QtFrontend() override;
  QtFrontend(const QtFrontend&) = delete;
  QtFrontend& operator=(const QtFrontend&) = delete;

  std::unique_ptr<clsKOVexplr> createExplorer(kov::kernel::Kernel& kernel) override;
  void showHelpTopic(const std::string& helpFile, int32_t topic) override;

  kov::ui::QtDesktop& qtDesktop() const { return *qt_; }

 protected:
  // The desktop the explorer runs over.
  virtual kov::host::Desktop& desktop();

 private:
  std::unique_ptr<kov::ui::QtDesktop> qt_;
};

class ScriptFrontend final : public QtFrontend {
 public:
  using Printer = std::function<void(const std::string& line)>;
  explicit ScriptFrontend(Printer print);
  ~ScriptFrontend() override;

  // Prints "HelpTopic <topic>", then shows it.
  void showHelpTopic(const std::string& helpFile, int32_t topic) override;

  ScriptDesktop& scriptDesktop() const { return *script_; }

 protected:
  kov::host::Desktop& desktop() override;

 private:
  Printer print_;
  std::unique_ptr<ScriptDesktop> script_;
};

}  // namespace kovhost
