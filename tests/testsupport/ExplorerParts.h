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
  ExplorerParts(Kernel& kernel, Desktop& desktop, UserSettings userSettings = UserSettings())
      : services(kernel, desktop, std::move(userSettings)) {}

  Services services;
  ExplorerSettings settings;
  Presentation presentation;
  HostLink link;
  DesignContext design;
};

}  // namespace kov::test
