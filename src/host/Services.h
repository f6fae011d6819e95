#pragma once
// The services every part of the explorer reaches: the kernel, the desktop,
// the profile access object with the message lookup, and the per-user store.
#include <string>
#include <string_view>

#include "host/Desktop.h"
#include "kernel/Kernel.h"
#include "support/ProfileAccess.h"
#include "support/UserSettings.h"

namespace kov::host {

class Services {
 public:
  Services(kernel::Kernel& kernel, Desktop& desktop, support::UserSettings userSettings = support::UserSettings());
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  kernel::Kernel& kernel;
  Desktop& desktop;
  support::ProfileAccess profile;      // profile file and message lookup
  support::UserSettings userSettings;  // application "KOVWinXP", section "KOVEXPLR"

  // A kernel shared string, "" when unset.
  std::string kernelString(const std::string& key) const;
  // Message lookup: the translation of id, else the default text.
  std::string message(std::string_view defaultText, std::string_view id) const;
};

}  // namespace kov::host
