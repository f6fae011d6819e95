#pragma once
// What the host creates the explorer over, and where the kernel's help topics
// are shown. The host knows the component only through its public headers;
// the front ends that give the explorer a desktop of their own (the Qt
// desktop with its help window, the script desktop) are the automation part.
#include <cstdint>
#include <memory>
#include <string>

#include "kovexplr/Kernel.h"
#include "kovexplr/clsKOVexplr.h"

namespace kovhost {

class ExplorerFrontend {
 public:
  virtual ~ExplorerFrontend() = default;

  // The explorer over the kernel; called once the kernel strings are set.
  virtual std::unique_ptr<clsKOVexplr> createExplorer(kov::kernel::Kernel& kernel) = 0;
  // The kernel's help display (H_DispTopic).
  virtual void showHelpTopic(const std::string& helpFile, int32_t topic) = 0;
};

}  // namespace kovhost
