#pragma once
// The open design as the explorer keeps it between rebuilds: design, current
// sheet and page names for the usage checks.
#include "host/core/ExplorerContext.h"

namespace kov {

// Reads the design context into ctx.design. Without an open design it shows
// 991254 "Start Main Application" and returns false; the caller shuts down.
bool RefreshDesignContext(ExplorerContext& ctx);

}  // namespace kov
