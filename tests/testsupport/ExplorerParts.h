#pragma once
// The explorer's parts without its forms, for tests of the subsystems that
// take them one by one.
#include "host/DesignContext.h"
#include "host/ExplorerSettings.h"
#include "host/HostLink.h"
#include "host/Presentation.h"
#include "host/Services.h"

namespace kov::test {

struct ExplorerParts {
  ExplorerParts(kernel::Kernel& kernel, host::Desktop& desktop,
                support::UserSettings userSettings = support::UserSettings())
      : services(kernel, desktop, std::move(userSettings)) {}

  host::Services services;
  host::ExplorerSettings settings;
  host::Presentation presentation;
  host::HostLink link;
  host::DesignContext design;
};

}  // namespace kov::test
