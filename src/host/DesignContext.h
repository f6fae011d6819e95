#pragma once
// The open design as the explorer keeps it between rebuilds: design, current
// sheet and page names for the usage checks.
#include <cstdint>
#include <string>

#include "host/Presentation.h"
#include "host/Services.h"

namespace kov::host {

// The open design as the usage checks see it.
struct DesignContext {
  std::string designName;
  int32_t hierarchy = 0;  // current sheet object
  std::string hierarchyName;
  int32_t page = 0;  // current page index
  std::string pageName;
};

// Reads the design context into design. Without an open design it shows
// 991254 "Start Main Application" and returns false; the caller shuts down.
bool refreshDesignContext(Services& services, const Presentation& presentation, DesignContext& design);

}  // namespace kov::host
